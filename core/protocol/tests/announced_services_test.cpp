/*
 * Checks the announcement datagram codec and the service list it carries. Datagrams built from
 * lists are compared byte for byte with expected tables, then parsed back and compared entry by
 * entry as text through Describe. Malformed datagrams must yield nothing. The list's tests cover
 * uniqueness, case-insensitive lookup and tag stripping.
 */
#include "core/protocol/announced_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/numbered_name.h"

namespace ostravix {
namespace {

// The documented example: service 'S' in network 'N' on port 8610, no data.
const TBytes kOneService = {0x51, 0x52, 0x56, 0x53, 0x56, 0x43, 0x01, 0x01, 0x01, 0x21,
                            0xA2, 0x00, 0x01, 0x4E, 0x00, 0x01, 0x53, 0x00, 0x00, 0x00};

// Renders each entry as network/service:port with its data version and data length, so a whole
// list compares as one vector and a failure prints every field.
std::vector<std::string> Describe(const TAnnouncedServicesList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) {
    const TAnnouncedService& s = *list.Items(i);
    out.push_back(s.Network + "/" + s.Service + ":" + std::to_string(s.Port) + " v" +
                  std::to_string(s.DataVersion) + " " + std::to_string(s.Data.size()) + "B");
  }
  return out;
}

TEST(AnnouncementDatagramTest, OneServiceIsTwentyExactBytes) {
  TAnnouncedServicesList list;
  ASSERT_TRUE(list.Add("N", "S", {}, 0, 8610));
  EXPECT_EQ(BuildAnnouncementDatagram(kAnnouncementMessage, list), kOneService);

  TAnnouncedServicesList parsed;
  uint8_t type = 0;
  // The parser answers the number of bytes it consumed, 20 here, and 0 for a rejected datagram.
  EXPECT_EQ(ParseAnnouncementDatagram(kOneService.data(), kOneService.size(), type, parsed), 20u);
  EXPECT_EQ(type, kAnnouncementMessage);
  EXPECT_EQ(Describe(parsed), std::vector<std::string>{"N/S:8610 v0 0B"});
}

TEST(AnnouncementDatagramTest, EntriesWithDataAndARemovalRoundTrip) {
  TAnnouncedServicesList list;
  ASSERT_TRUE(list.Add("Site", "Analytics", {0xAA, 0xBB}, 3, 8610));
  ASSERT_TRUE(list.Add("Site", "Analytics @SECURE", {}, 1, 8410));
  const TBytes datagram = BuildAnnouncementDatagram(kRemovalMessage, list);
  const TBytes head = {'Q', 'R', 'V', 'S', 'V', 'C', 1, 2, 2,
                       0x21, 0xA2, 0, 4, 'S', 'i', 't', 'e', 0, 9, 'A', 'n', 'a', 'l', 'y', 't', 'i', 'c', 's',
                       3, 0, 2, 0xAA, 0xBB,
                       0x20, 0xDA};
  // A nine-byte header, then for each entry its network name, service name and data lengths plus
  // nine fixed bytes: 4+9+2+9 for the first entry and 4+17+0+9 for the second.
  ASSERT_EQ(datagram.size(), 9 + (4 + 9 + 2 + 9) + (4 + 17 + 0 + 9));
  EXPECT_EQ(TBytes(datagram.begin(), datagram.begin() + std::ptrdiff_t(head.size())), head);

  TAnnouncedServicesList parsed;
  uint8_t type = 0;
  TBytes withTrailer = datagram;
  withTrailer.push_back(0x77);  // ignored
  // The consumed count stops at the datagram's own end, so the extra byte is left unread instead
  // of failing the parse.
  EXPECT_EQ(ParseAnnouncementDatagram(withTrailer.data(), withTrailer.size(), type, parsed), datagram.size());
  EXPECT_EQ(type, kRemovalMessage);
  EXPECT_EQ(Describe(parsed), (std::vector<std::string>{"Site/Analytics:8610 v3 2B", "Site/Analytics @SECURE:8410 v1 0B"}));
  EXPECT_EQ(parsed.Items(0)->Data, (TBytes{0xAA, 0xBB}));
}

TEST(AnnouncementDatagramTest, MalformedDatagramsAreRejectedWhole) {
  const TBytes two = [] {
    TAnnouncedServicesList list;
    list.Add("N", "S", {1, 2, 3}, 1, 1);
    list.Add("N", "T", {4}, 1, 2);
    return BuildAnnouncementDatagram(kAnnouncementMessage, list);
  }();
  // The second entry begins at byte 23; cuts at +1, +4 and +8 past it fall inside its port, inside
  // its network name and before its data version.
  const size_t firstEntryEnd = 9 + 2 + 3 + 3 + 1 + 2 + 3;
  struct Case {
    const char* name;
    TBytes bytes;
  };
  // Copies the good datagram with one byte replaced, so each case differs from a valid datagram in
  // one place only.
  auto with = [&](size_t at, uint8_t value) {
    TBytes b = two;
    b[at] = value;
    return b;
  };
  auto cut = [&](size_t len) { return TBytes(two.begin(), two.begin() + std::ptrdiff_t(len)); };
  const Case cases[] = {
      {"empty", {}},
      {"shorter than the header", cut(8)},
      {"magic differs in its last character", with(5, 'D')},
      {"magic differs in its first character", with(0, 'q')},
      {"version 2", with(6, 2)},
      {"more entries counted than present", with(8, 3)},
      {"second entry cut inside its port", cut(firstEntryEnd + 1)},
      {"second entry cut inside its network name", cut(firstEntryEnd + 4)},
      {"second entry cut before its data version", cut(firstEntryEnd + 8)},
      {"second entry cut inside its data", cut(two.size() - 1)},
      {"a name length beyond the datagram", with(firstEntryEnd + 3, 0xFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAnnouncedServicesList parsed;
    uint8_t type = 0;
    // Rejection is all or nothing: no entry parsed before the fault reaches the list.
    EXPECT_EQ(ParseAnnouncementDatagram(c.bytes.data(), c.bytes.size(), type, parsed), 0u);
    EXPECT_EQ(parsed.Count(), 0);
  }
  TAnnouncedServicesList none;
  uint8_t type = 0;
  // A header with a zero count parses as its 9 bytes, and a type value other than the two message
  // types still comes back in type.
  const TBytes empty = {'Q', 'R', 'V', 'S', 'V', 'C', 1, 9, 0};
  EXPECT_EQ(ParseAnnouncementDatagram(empty.data(), empty.size(), type, none), 9u);
  EXPECT_EQ(type, 9);
}

TEST(AnnouncementDatagramTest, NamesTravelAsEightBitTextAndArriveAsUtf8) {
  TAnnouncedServicesList list;
  list.Add("Caf\xC3\xA9", "Servi\xC3\xA7o", {}, 0, 1);
  const TBytes datagram = BuildAnnouncementDatagram(kAnnouncementMessage, list);
  // Names go out one byte per character: the 5-byte UTF-8 network name and the 8-byte service name
  // take 4 and 7 bytes.
  EXPECT_EQ(datagram.size(), 9u + 4 + 7 + 9);
  EXPECT_EQ(datagram[9 + 4 + 3], 0xE9);  // the network's last character, in Windows-1252

  // Any byte from the wire becomes valid UTF-8.
  TBytes raw = {'Q', 'R', 'V', 'S', 'V', 'C', 1, 1, 1, 0, 1, 0, 2, 0x81, 0xFF, 0, 1, 'S', 0, 0, 0};
  TAnnouncedServicesList parsed;
  uint8_t type = 0;
  ASSERT_EQ(ParseAnnouncementDatagram(raw.data(), raw.size(), type, parsed), raw.size());
  // Each of the two wire bytes arrives as a two-byte UTF-8 sequence, so the name grows from 2 to 4
  // bytes.
  EXPECT_EQ(parsed.Items(0)->Network, "\xC2\x81\xC3\xBF");
}

TEST(AnnouncementDatagramTest, AtMost255ServicesGoInOneDatagram) {
  TAnnouncedServicesList list;
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(list.Add("N", NumberedName("S", i), {}, 0, uint16_t(1000 + i)));
  const TBytes datagram = BuildAnnouncementDatagram(kAnnouncementMessage, list);
  // The entry count is one byte at index 8, so a list of 300 yields a datagram of 255 entries, all
  // of which parse back.
  EXPECT_EQ(datagram[8], 255);
  TAnnouncedServicesList parsed;
  uint8_t type = 0;
  EXPECT_EQ(ParseAnnouncementDatagram(datagram.data(), datagram.size(), type, parsed), datagram.size());
  EXPECT_EQ(parsed.Count(), 255);
}

// Add refuses a service when another entry already has its port, or its network and service names
// ignoring case.
TEST(AnnouncedServicesListTest, ServicesAreUniqueByNamesAndByPort) {
  TAnnouncedServicesList list;
  EXPECT_TRUE(list.Add("Site", "Analytics", {}, 0, 8610));
  EXPECT_FALSE(list.Add("Other", "Else", {}, 0, 8610));       // the same port
  EXPECT_FALSE(list.Add("SITE", "analytics", {}, 0, 8611));   // the same names
  EXPECT_TRUE(list.Add("Site", "Analytics @SECURE", {}, 0, 8410));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.LocateByName("site", "ANALYTICS"), list.Items(0));
  EXPECT_EQ(list.LocateByPort(8410), list.Items(1));
  EXPECT_EQ(list.LocateByPort(1), nullptr);
  EXPECT_EQ(list.Items(2), nullptr);
  EXPECT_EQ(list.Items(-1), nullptr);
  list.Remove(list.Items(0));
  EXPECT_EQ(Describe(list), std::vector<std::string>{"Site/Analytics @SECURE:8410 v0 0B"});
  list.Remove(nullptr);
  // What a removed service held, its names and its port, is free again; the rest is kept.
  EXPECT_EQ(list.LocateByName("Site", "Analytics"), nullptr);
  EXPECT_EQ(list.LocateByPort(8610), nullptr);
  EXPECT_TRUE(list.Add("Other", "Else", {}, 0, 8610));
  EXPECT_TRUE(list.Add("site", "analytics", {}, 0, 8611));
  // Tags count as part of the name for uniqueness: plain analytics coexists with the tagged entry,
  // but the tagged name in another case is refused.
  EXPECT_FALSE(list.Add("Site", "ANALYTICS @secure", {}, 0, 1));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // After Clear, the tagged name and its port can be added again.
  EXPECT_TRUE(list.Add("Site", "Analytics @SECURE", {}, 0, 8410));
}

TEST(AnnouncedServicesListTest, NamesAreTheSameInAnyCaseOfAnyScript) {
  TAnnouncedServicesList list;
  EXPECT_TRUE(list.Add("Produção", "Análise", {}, 0, 1));
  EXPECT_FALSE(list.Add("PRODUÇÃO", "ANÁLISE", {}, 0, 2));
  EXPECT_TRUE(list.Add("Produção", "Análises", {}, 0, 3));
  EXPECT_EQ(list.LocateByName("produção", "análise"), list.Items(0));
  // Case folds but accents do not, so the unaccented spelling finds nothing.
  EXPECT_EQ(list.LocateByName("Producao", "Analise"), nullptr);
}

TEST(ServiceTagsTest, TheSecureTagIsAppendedAndStripped) {
  EXPECT_EQ(AppendSecureServiceTag("Analytics"), "Analytics @SECURE");
  // Stripping drops every tag and the spaces around the name; a name that is only a tag strips to
  // empty.
  const std::pair<const char*, const char*> cases[] = {
      {"Analytics @SECURE", "Analytics"},
      {"Analytics", "Analytics"},
      {"  Analytics  @A @B", "Analytics"},
      {"@SECURE", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripServiceTags(in), out) << in;
}

}  // namespace
}  // namespace ostravix
