// Holds docs/configuration.md against the configuration records and the peer's JSON
// reader, so that the page cannot drift from either: every field it names is one the peer
// takes, with the default it gives, under the wire key and type it gives; every key of
// every record's block is on the page; and its examples are files the peer takes that name
// every field.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/peer/peer_config_json.h"
#include "tools/tests/configuration_page.h"

namespace ostravix::peer {
namespace {

using nlohmann::json;

const TConfigurationPage& Page() {
  static const TConfigurationPage page = [] {
    std::ifstream in(std::string(OSTRAVIX_SOURCE_DIR) + "/docs/configuration.md");
    return ReadConfigurationPage(std::string(std::istreambuf_iterator<char>(in), {}));
  }();
  return page;
}

const char* EngineName(TPeerEngine Engine) { return Engine == TPeerEngine::VCA ? "VCA" : "QRVAnalytics"; }

std::vector<std::string> Segments(const std::string& Path) {
  std::vector<std::string> segments;
  for (size_t from = 0; from < Path.size();) {
    const size_t dot = std::min(Path.find('.', from), Path.size());
    segments.push_back(Path.substr(from, dot - from));
    from = dot + 1;
  }
  return segments;
}

std::string Join(const std::string& Path, const std::string& Name) { return Path.empty() ? Name : Path + "." + Name; }

bool IsElement(const std::string& Segment) { return Segment.ends_with("[]"); }
std::string Unindexed(const std::string& Segment) {
  return IsElement(Segment) ? Segment.substr(0, Segment.size() - 2) : Segment;
}

// The object at Path in Document, made on the way: "[]" steps into an array's first
// element.
json& At(json& Document, const std::string& Path) {
  json* node = &Document;
  for (const std::string& segment : Segments(Path)) {
    json& child = (*node)[Unindexed(segment)];
    if (!IsElement(segment)) {
      node = &child;
      continue;
    }
    if (!child.is_array() || child.empty()) child = json::array({json::object()});
    node = &child[0];
  }
  if (node->is_null()) *node = json::object();
  return *node;
}

json Skeleton(const std::string& Path) {
  json document = json::object();
  At(document, Path);
  return document;
}

// The record's block as the create-session command carries it; empty when the peer
// refuses the document (the test is told why).
TBytes RecordBytes(TPeerEngine Engine, const json& Document) {
  std::string error;
  const auto configuration = EngineConfigurationFromJson(Engine, Document.dump(), 320, 240, error);
  if (!configuration) {
    ADD_FAILURE() << EngineName(Engine) << ": " << error << "\n" << Document.dump();
    return {};
  }
  TCommParams params;
  configuration->SaveParams(params);
  return params.ReadBytesParam("Data");
}

// The page's field at a full path ("Zones.Zones[].Rules"), or null.
const TPageField* FieldAt(TPeerEngine Engine, const std::string& FullPath) {
  for (const TPageRecord& record : Page().Records) {
    if (record.Engine != Engine) continue;
    for (const std::string& path : record.Paths) {
      for (const TPageField& field : record.Fields) {
        if (!field.Name.empty() && Join(path, field.Name) == FullPath) return &field;
      }
    }
  }
  return nullptr;
}

// The key of a list's element i: its "<i>" key with the index in place.
std::string ElementKey(const TPageField& Field, int Index) {
  for (const std::string& key : Field.WireKeys) {
    if (key.ends_with("<i>")) return key.substr(0, key.size() - 3) + std::to_string(Index);
  }
  return {};
}

// The block of the record at Path inside a record's bytes, reached through the wire keys
// the page gives for each step.
TBytes BlockAt(TPeerEngine Engine, TBytes Block, const std::string& Path) {
  std::string prefix;
  for (const std::string& segment : Segments(Path)) {
    const TPageField* field = FieldAt(Engine, Join(prefix, Unindexed(segment)));
    if (field == nullptr || field->WireKeys.empty()) {
      ADD_FAILURE() << EngineName(Engine) << ": no field of the page leads to " << Path;
      return {};
    }
    const std::string key = IsElement(segment) ? ElementKey(*field, 0) : field->WireKeys.front();
    TCommParams params;
    params.Deserialize(Block);
    Block = params.ReadBytesParam(key, true);
    prefix = Join(prefix, segment);
  }
  return Block;
}

bool IsScalar(const std::string& Type) {
  return Type == "Boolean" || Type == "Integer" || Type == "Cardinal" || Type == "Double" || Type == "String";
}

bool IsStructure(const std::string& Type) {
  return Type == "record" || Type.starts_with("list of") || Type == "points" || Type == "rectangle";
}

const std::vector<std::string>* Enumeration(const std::string& Type) {
  const auto found = Page().Enumerations.find(Type);
  return found == Page().Enumerations.end() ? nullptr : &found->second;
}

// A value of the field's type for a field the page gives no literal default.
json SampleWithoutDefault(const TPageField& Field) {
  if (Field.Type == "record") return json::object();
  if (Field.Type.starts_with("list of") || Field.Type == "points") return json::array();
  if (Field.Type == "rectangle") return {{"Left", 1}, {"Top", 2}, {"Right", 3}, {"Bottom", 4}};
  ADD_FAILURE() << Field.Name << ": a " << Field.Type << " needs a default in backticks";
  return nullptr;
}

// Calls Check (record, path, field) for every field the JSON file can hold.
template <class Check>
void ForEachNamedField(Check check) {
  for (const TPageRecord& record : Page().Records) {
    for (const std::string& path : record.Paths) {
      for (const TPageField& field : record.Fields) {
        if (!field.Name.empty()) check(record, path, field);
      }
    }
  }
}

TEST(ConfigurationPage, HoldsTheRecordsAndExamplesOfBothEngines) {
  for (const TPeerEngine engine : {TPeerEngine::Quorvane, TPeerEngine::VCA}) {
    int records = 0, tops = 0, examples = 0;
    for (const TPageRecord& record : Page().Records) {
      if (record.Engine != engine) continue;
      ++records;
      tops += record.Paths == std::vector<std::string>{""};
      EXPECT_FALSE(record.Fields.empty()) << EngineName(engine) << " " << record.Paths.front();
    }
    for (const TPageExample& example : Page().Examples) examples += example.Engine == engine;
    EXPECT_GE(records, 5) << EngineName(engine);
    EXPECT_EQ(tops, 1) << EngineName(engine);
    EXPECT_EQ(examples, 1) << EngineName(engine);
  }
  EXPECT_GE(Page().Enumerations.size(), 7u);
}

TEST(ConfigurationPage, EveryFieldIsOneThePeerTakesAndItsDefaultIsTheRecords) {
  ForEachNamedField([](const TPageRecord& record, const std::string& path, const TPageField& field) {
    SCOPED_TRACE(std::string(EngineName(record.Engine)) + " " + Join(path, field.Name));
    json document = Skeleton(path);
    const TBytes untouched = RecordBytes(record.Engine, document);
    At(document, path)[field.Name] = field.Default.empty() ? SampleWithoutDefault(field) : json::parse(field.Default);
    const TBytes named = RecordBytes(record.Engine, document);
    ASSERT_FALSE(named.empty());
    if (!field.Default.empty()) {
      EXPECT_TRUE(named == untouched) << "the default is not " << field.Default;
    }
  });
}

// Wire types of the scalar types; enumerations travel as Integer.
TCommParamType WireType(const std::string& Type) {
  if (Type == "Boolean") return ptBoolean;
  if (Type == "Cardinal") return ptCardinal;
  if (Type == "Double") return ptDouble;
  if (Type == "String") return ptString;
  return ptInteger;
}

// Sets the field to Value and answers the wire parameter it becomes, which must be of the
// field's wire type; nullptr after a failure.
std::unique_ptr<TCommParams> WireOf(const TPageRecord& Record, const std::string& Path, const TPageField& Field,
                                    const json& Value) {
  json document = Skeleton(Path);
  At(document, Path)[Field.Name] = Value;
  auto block = std::make_unique<TCommParams>();
  block->Deserialize(BlockAt(Record.Engine, RecordBytes(Record.Engine, document), Path));
  if (Field.WireKeys.size() != 1) {
    ADD_FAILURE() << "a scalar field has one wire key";
    return nullptr;
  }
  const TCommParam* param = block->LocateParam(Field.WireKeys[0]);
  if (param == nullptr || param->GetParamType() != WireType(Field.Type)) {
    ADD_FAILURE() << Field.WireKeys[0] << " is missing or not of type " << int(WireType(Field.Type));
    return nullptr;
  }
  return block;
}

void ExpectScalarOnTheWire(const TPageRecord& Record, const std::string& Path, const TPageField& Field) {
  const json standard = json::parse(Field.Default);
  const std::string& key = Field.WireKeys.front();
  if (Field.Type == "Boolean") {
    if (auto block = WireOf(Record, Path, Field, !standard.get<bool>())) {
      EXPECT_EQ(block->ReadBooleanParam(key), !standard.get<bool>());
    }
  } else if (Field.Type == "Integer") {
    if (auto block = WireOf(Record, Path, Field, standard.get<int32_t>() + 7)) {
      EXPECT_EQ(block->ReadIntegerParam(key), standard.get<int32_t>() + 7);
    }
  } else if (Field.Type == "Cardinal") {
    if (auto block = WireOf(Record, Path, Field, standard.get<uint32_t>() + 7)) {
      EXPECT_EQ(block->ReadCardinalParam(key), standard.get<uint32_t>() + 7);
    }
  } else if (Field.Type == "Double") {
    if (auto block = WireOf(Record, Path, Field, standard.get<double>() + 0.25)) {
      EXPECT_EQ(block->ReadDoubleParam(key), standard.get<double>() + 0.25);
    }
  } else if (auto block = WireOf(Record, Path, Field, "Ostravix")) {
    EXPECT_EQ(block->ReadStringParam(key), "Ostravix");
  }
}

// Every value of the enumeration by name goes as its ordinal, and the ordinal after the
// last is refused: the page's list is whole.
void ExpectEnumerationOnTheWire(const TPageRecord& Record, const std::string& Path, const TPageField& Field,
                                const std::vector<std::string>& Values) {
  for (size_t ordinal = 0; ordinal < Values.size(); ++ordinal) {
    if (auto block = WireOf(Record, Path, Field, Values[ordinal])) {
      EXPECT_EQ(block->ReadIntegerParam(Field.WireKeys.front()), int32_t(ordinal)) << Values[ordinal];
    }
  }
  json document = Skeleton(Path);
  At(document, Path)[Field.Name] = Values.size();
  std::string error;
  EXPECT_EQ(EngineConfigurationFromJson(Record.Engine, document.dump(), 320, 240, error), nullptr)
      << Field.Type << " has more values than the page lists";
}

TEST(ConfigurationPage, EveryValueTravelsUnderItsWireKeyAndType) {
  ForEachNamedField([](const TPageRecord& record, const std::string& path, const TPageField& field) {
    SCOPED_TRACE(std::string(EngineName(record.Engine)) + " " + Join(path, field.Name));
    if (const std::vector<std::string>* values = Enumeration(field.Type)) {
      ExpectEnumerationOnTheWire(record, path, field, *values);
    } else if (IsScalar(field.Type)) {
      ASSERT_FALSE(field.Default.empty()) << "a scalar field has a default in backticks";
      ExpectScalarOnTheWire(record, path, field);
    } else {
      EXPECT_TRUE(IsStructure(field.Type)) << "no such type: " << field.Type;
    }
  });
}

// "PTX<i>" matches "PTX0", "PTX12" ...; any other key only itself.
bool KeyMatches(const std::string& PageKey, const std::string& Key) {
  if (!PageKey.ends_with("<i>")) return PageKey == Key;
  const std::string prefix = PageKey.substr(0, PageKey.size() - 3);
  return Key.size() > prefix.size() && Key.starts_with(prefix) &&
         Key.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

TEST(ConfigurationPage, EveryKeyOfEachRecordIsOnThePage) {
  for (const TPageRecord& record : Page().Records) {
    for (const std::string& path : record.Paths) {
      SCOPED_TRACE(std::string(EngineName(record.Engine)) + " " + (path.empty() ? "top" : path));
      TCommParams block;
      ASSERT_TRUE(block.Deserialize(BlockAt(record.Engine, RecordBytes(record.Engine, Skeleton(path)), path)));
      for (int i = 0; i < block.GetCount(); ++i) {
        const std::string& key = block.GetParam(i).Name;
        bool listed = false;
        for (const TPageField& field : record.Fields) {
          for (const std::string& pageKey : field.WireKeys) listed = listed || KeyMatches(pageKey, key);
        }
        EXPECT_TRUE(listed) << key << " is not on the page";
      }
      for (const TPageField& field : record.Fields) {
        for (const std::string& pageKey : field.WireKeys) {
          if (!pageKey.ends_with("<i>")) {
            EXPECT_TRUE(block.ParamExists(pageKey)) << pageKey << " is not written";
          }
        }
      }
    }
  }
}

// True when Node holds the path's field from its step Step on (in some element of each
// array on the way).
bool HoldsPath(const json& Node, const std::vector<std::string>& Steps, size_t Step) {
  if (Step == Steps.size()) return true;
  if (!Node.is_object()) return false;
  const auto child = Node.find(Unindexed(Steps[Step]));
  if (child == Node.end()) return false;
  if (!IsElement(Steps[Step])) return HoldsPath(*child, Steps, Step + 1);
  for (const json& element : *child) {
    if (HoldsPath(element, Steps, Step + 1)) return true;
  }
  return false;
}

TEST(ConfigurationPage, ExamplesAreFilesThePeerTakesNamingEveryField) {
  for (const TPageExample& example : Page().Examples) {
    SCOPED_TRACE(EngineName(example.Engine));
    const json document = json::parse(example.Json);
    ASSERT_FALSE(RecordBytes(example.Engine, document).empty());
    ForEachNamedField([&](const TPageRecord& record, const std::string& path, const TPageField& field) {
      if (record.Engine != example.Engine) return;
      EXPECT_TRUE(HoldsPath(document, Segments(Join(path, field.Name)), 0)) << Join(path, field.Name);
    });
  }
}

}  // namespace
}  // namespace ostravix::peer
