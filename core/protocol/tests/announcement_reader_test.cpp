#include "core/protocol/announcement_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/protocol/announced_services.h"
#include "core/tests/numbered_name.h"

namespace ostravix {
namespace {

struct RawEntry {
  uint16_t port;
  std::string network;  // as sent: 8-bit text
  std::string service;
};

// A datagram written byte by byte, so that it may hold what no list would build: entries
// that repeat a port or a name.
TBytes RawDatagram(const std::vector<RawEntry>& Entries) {
  TBytes out = {'Q', 'R', 'V', 'S', 'V', 'C', 1, kAnnouncementMessage, uint8_t(Entries.size())};
  const auto u16 = [&](size_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  };
  for (const RawEntry& e : Entries) {
    u16(e.port);
    u16(e.network.size());
    out.insert(out.end(), e.network.begin(), e.network.end());
    u16(e.service.size());
    out.insert(out.end(), e.service.begin(), e.service.end());
    out.push_back(1);
    u16(0);
  }
  return out;
}

std::vector<std::string> Read(TAnnouncementReader& Reader, const TBytes& Datagram) {
  uint8_t type = 0;
  EXPECT_EQ(Reader.Read(Datagram.data(), Datagram.size(), type), Datagram.size());
  std::vector<std::string> out;
  for (const auto& e : Reader.Entries()) {
    out.push_back(std::string(e.Network) + "/" + std::string(e.Service) + ":" + std::to_string(e.Port));
  }
  return out;
}

TEST(AnnouncementReaderTest, KeepsWhatAListsAddWouldKeepInOrder) {
  TAnnouncementReader reader;
  const TBytes datagram = RawDatagram({
      {1, "Site", "A"},
      {1, "Site", "B"},                 // port 1 is listed
      {2, "SITE", "a"},                 // the names of the first, in other letters
      {3, "Site", "B"},                 // B was never kept: kept now
      {4, "Produ\xE7\xE3o", "An\xE1lise"},
      {5, "PRODU\xC7\xC3O", "AN\xC1LISE"},  // the same in capitals of Windows-1252
      {6, "Site", "C"},
  });
  EXPECT_EQ(Read(reader, datagram), (std::vector<std::string>{"Site/A:1", "Site/B:3", "Produção/Análise:4",
                                                               "Site/C:6"}));
  // The same through a list, as the Part parses.
  TAnnouncedServicesList list;
  uint8_t type = 0;
  ASSERT_EQ(ParseAnnouncementDatagram(datagram.data(), datagram.size(), type, list), datagram.size());
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Items(2)->Network, "Produção");
}

TEST(AnnouncementReaderTest, EachReadStandsAlone) {
  TAnnouncementReader reader;
  std::vector<RawEntry> many;
  for (int i = 0; i < 255; ++i) many.push_back({uint16_t(i), "N", NumberedName("S", i)});
  EXPECT_EQ(Read(reader, RawDatagram(many)).size(), 255u);
  // What the last read listed is forgotten: its names and ports are free again.
  EXPECT_EQ(Read(reader, RawDatagram({{7, "N", "S7"}, {8, "N", "S0"}})),
            (std::vector<std::string>{"N/S7:7", "N/S0:8"}));
  // A malformed datagram leaves nothing.
  TBytes cut = RawDatagram({{7, "N", "S7"}});
  cut.pop_back();
  uint8_t type = 0;
  EXPECT_EQ(reader.Read(cut.data(), cut.size(), type), 0u);
  EXPECT_TRUE(reader.Entries().empty());
}

}  // namespace
}  // namespace ostravix
