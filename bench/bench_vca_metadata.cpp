// The VCA engine's metadata reader on a near-full block (150 objects with 4-point trails,
// a few events, the counts), as the SDK writes one per picture, against libxml2's SAX pass
// with empty callbacks over the same bytes: the part of the work no reader can avoid.
// Goal: at most 2x of the SAX pass's time.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <string>

#include "bench/bench_compare.h"
#include "server/vca/tests/vca_reader_harness.h"

using namespace ostravix;

namespace {

void Element(std::string& Out, const char* Name, int64_t Value) {
  Out += '<';
  Out += Name;
  Out += '>';
  Out += std::to_string(Value);
  Out += "</";
  Out += Name;
  Out += '>';
}

std::string NearFullBlock() {
  std::string xml = "<vca><vca_hdr><frame_id>812</frame_id><vca_status>0</vca_status></vca_hdr><objects>";
  for (int i = 0; i < 150; ++i) {
    xml += "<object>";
    Element(xml, "id", 1000 + i);
    Element(xml, "cs", 10 + i % 40);
    Element(xml, "ca", 200 + i);
    Element(xml, "ch", 17);
    Element(xml, "cls", i % 4 == 3 ? -1 : i % 3);
    xml += "<bb>";
    Element(xml, "x", 400 * i);
    Element(xml, "y", 30000 + 50 * i);
    Element(xml, "w", 2400);
    Element(xml, "h", 5100);
    xml += "</bb><trail>";
    for (int p = 0; p < 4; ++p) {
      xml += "<pt>";
      Element(xml, "x", 400 * i - 90 * p);
      Element(xml, "y", 30000 + 50 * i - 40 * p);
      xml += "</pt>";
    }
    xml += "</trail></object>";
  }
  xml += "</objects><events>";
  for (int i = 0; i < 4; ++i) {
    xml += "<event>";
    Element(xml, "id", 70 + i);
    xml += "<type>zone</type>";
    Element(xml, "rule_id", i % 2);
    Element(xml, "status", i < 2 ? 1 : 3);
    Element(xml, "zone_id", 1);
    Element(xml, "obj_id", 1000 + i);
    xml += "<start_time><s>1709294400</s></start_time><end_time><s>1709294403</s></end_time></event>";
  }
  xml += "</events><counts><count><id>5</id><val>17</val></count></counts></vca>";
  // Past the SDK's buffer the reader would see a cut block, and no objects at all.
  if (xml.size() > VCA5_METADATA_SIZE) std::abort();
  return xml;
}

const std::string& Block() {
  static const std::string block = NearFullBlock();
  return block;
}

void BM_VCAMetadataReader(benchmark::State& state) {
  xmlInitParser();
  testing_support::VCAReaderHarness harness;
  const std::string& block = Block();
  for (auto _ : state) {
    harness.Reader.Read({reinterpret_cast<const uint8_t*>(block.data()), block.size()}, int64_t(block.size()));
  }
  state.counters["bytes"] = double(block.size());
  state.counters["objects"] = double(harness.ObjectCount) / double(state.iterations());
}
BENCHMARK(BM_VCAMetadataReader);

void NoStartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                    const xmlChar**) {}
void NoEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void NoCharacters(void*, const xmlChar*, int) {}
void NoError(void*, xmlErrorPtr) {}

void BM_LibXml2SaxEmpty(benchmark::State& state) {
  xmlInitParser();
  xmlSAXHandler handler{};
  handler.startElementNs = NoStartElement;
  handler.endElementNs = NoEndElement;
  handler.characters = NoCharacters;
  handler.serror = NoError;
  handler.initialized = XML_SAX2_MAGIC;
  const std::string& block = Block();
  for (auto _ : state) {
    benchmark::DoNotOptimize(xmlSAXUserParseMemory(&handler, nullptr, block.data(), int(block.size())));
  }
  state.counters["bytes"] = double(block.size());
}
BENCHMARK(BM_LibXml2SaxEmpty);

bench::CompareAtStart c1("BM_VCAMetadataReader", "BM_LibXml2SaxEmpty", 2.0);

}  // namespace
