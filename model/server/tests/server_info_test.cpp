/*
 * Pins the two byte forms of TServerInfo and its nested records. SerializeRecord and
 * DeserializeRecord use the field-list form, in which each field travels as its declared wire
 * type: UpTime as Integer, ServerType as its name. Serialize, Deserialize and LoadParams use the
 * explicit-key form: UpTime as Cardinal, times as DateTime and ServerType as an integer ordinal.
 * The nested Version, Usage and Archiving blocks are identical in both forms. The tests also cover
 * which explicit keys are required, the disk-usage item and its list, case-insensitive volume
 * lookup, and the version record.
 */
#include "model/server/server_info.h"

#include <gtest/gtest.h>

#include "core/tests/localization_state.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Every field is set away from its default, so a field dropped by either form fails the
// comparison. The numbers here are the ones the expected blocks repeat.
TServerInfo SampleInfo() {
  TServerInfo info;
  info.Version = {"7.3.0.2", "31/07/2020", "Final", "Linux"};
  info.UpTime = 3600;
  info.LocalDateTime = TDateTime(44043.5);
  info.UTCDateTime = TDateTime(44043.625);
  info.ServerType = msSlave;
  info.MasterStatus = "connected";
  info.Usage = {12, 150, 4000, 16000, 3, 0, 125000, 250000};
  info.Archiving = {true, "Entrada"};
  info.DatabaseStatus = "OK";
  return info;
}

// This is the nested Version block, shared unchanged by both forms.
TBytes VersionBlock() {
  return WireBlock()
      .String("Version", "7.3.0.2")
      .String("ReleaseDate", "31/07/2020")
      .String("ReleaseType", "Final")
      .String("ReleasePlatform", "Linux")
      .Build();
}

// The counters travel as Integer, and only the two traffic totals travel as Int64.
TBytes UsageBlock() {
  return WireBlock()
      .Integer("GlobalCPU", 12)
      .Integer("UsedSystemMemory", 150)
      .Integer("UsedGlobalMemory", 4000)
      .Integer("PhysicalMemory", 16000)
      .Integer("TotalConnections", 3)
      .Integer("TotalClients", 0)
      .Int64("InputTraffic", 125000)
      .Int64("OutputTraffic", 250000)
      .Build();
}

// The boolean InProgress travels as the text "True".
TBytes ArchivingBlock() { return WireBlock().String("InProgress", "True").String("Camera", "Entrada").Build(); }

// FieldWireLayout lists "name:type" in declaration order, so reordering or retyping a field
// changes both the bytes and this string.
TEST(ServerInfoTest, FieldListFormIsByteExact) {
  const TBytes expected = WireBlock()
                              .Bytes("Version", VersionBlock())
                              .Integer("UpTime", 3600)
                              .Double("LocalDateTime", 44043.5)
                              .Double("UTCDateTime", 44043.625)
                              .String("ServerType", "msSlave")
                              .String("MasterStatus", "connected")
                              .Bytes("Usage", UsageBlock())
                              .Bytes("Archiving", ArchivingBlock())
                              .String("DatabaseStatus", "OK")
                              .Build();
  EXPECT_EQ(SerializeRecord(SampleInfo()), expected);
  EXPECT_EQ(FieldWireLayout<TServerInfo>(),
            "Version:Bytes UpTime:Integer LocalDateTime:Double UTCDateTime:Double ServerType:String "
            "MasterStatus:String Usage:Bytes Archiving:Bytes DatabaseStatus:String");
}

// Here UpTime is a Cardinal, the times are DateTime, and msSlave travels as ordinal 2 instead of
// its name.
TEST(ServerInfoTest, ExplicitKeyFormIsByteExact) {
  const TBytes expected = WireBlock()
                              .Bytes("Version", VersionBlock())
                              .Cardinal("UpTime", 3600)
                              .DateTime("LocalDateTime", 44043.5)
                              .DateTime("UTCDateTime", 44043.625)
                              .Integer("ServerType", 2)
                              .String("MasterStatus", "connected")
                              .Bytes("Usage", UsageBlock())
                              .Bytes("Archiving", ArchivingBlock())
                              .String("DatabaseStatus", "OK")
                              .Build();
  EXPECT_EQ(SampleInfo().Serialize(), expected);
}

// UpTime 0x80000001 exposes the difference between the forms. The field-list form writes it as a
// signed Integer, so it reads back as -2147483647. The explicit form keeps the unsigned value.
// msNone travels as the text "msNone" in one form and as ordinal 0 in the other.
TEST(ServerInfoTest, TheFormsDifferInUpTimeAndServerType) {
  TServerInfo info;
  info.UpTime = 0x80000001u;
  info.ServerType = msNone;

  TCommParams fieldList;
  ASSERT_TRUE(fieldList.Deserialize(SerializeRecord(info)));
  EXPECT_EQ(fieldList.ReadIntegerParam("UpTime"), -2147483647);
  EXPECT_EQ(fieldList.ReadStringParam("ServerType"), "msNone");

  TCommParams explicitKeys;
  ASSERT_TRUE(explicitKeys.Deserialize(info.Serialize()));
  EXPECT_EQ(explicitKeys.ReadCardinalParam("UpTime"), 0x80000001u);
  EXPECT_EQ(explicitKeys.ReadIntegerParam("ServerType"), 0);

}

// The edge record puts UpTime at its unsigned maximum, so both forms must keep all 32 bits. The
// default record covers empty strings and zero times.
TEST(ServerInfoTest, BothFormsRoundTrip) {
  TServerInfo edge;
  edge.UpTime = 0xFFFFFFFFu;
  edge.Archiving.InProgress = true;
  for (const TServerInfo& info : {SampleInfo(), edge, TServerInfo()}) {
    // Loaded over a record holding other values, so every field must come from the bytes.
    TServerInfo viaExplicit = SampleInfo();
    // msMaster differs from every source's ServerType. InProgress is set opposite to the source's,
    // so the boolean must actually be read.
    viaExplicit.ServerType = msMaster;
    viaExplicit.Archiving.InProgress = !info.Archiving.InProgress;
    TServerInfo viaFieldList = viaExplicit;
    EXPECT_TRUE(viaExplicit.Deserialize(info.Serialize()));
    EXPECT_EQ(viaExplicit, info);
    EXPECT_TRUE(DeserializeRecord(viaFieldList, SerializeRecord(info)));
    EXPECT_EQ(viaFieldList, info);
  }
}

// The explicit-key block of SampleInfo without the named key (and, when given, with that key
// written as another type).
TBytes ExplicitBlockWithout(std::string_view missing, bool mistype = false) {
  // Keys are written in the explicit form's order; a key that isn't kept is simply skipped.
  WireBlock block;
  auto keep = [&](std::string_view name) { return name != missing; };
  if (keep("Version")) block.Bytes("Version", VersionBlock());
  if (keep("UpTime")) block.Cardinal("UpTime", 3600);
  // With mistype set, the dropped key comes back at the same position under another wire type, so
  // the loader finds the name but not the expected type.
  if (mistype && missing == "UpTime") block.Integer("UpTime", 3600);
  if (keep("LocalDateTime")) block.DateTime("LocalDateTime", 44043.5);
  if (keep("UTCDateTime")) block.DateTime("UTCDateTime", 44043.625);
  if (keep("ServerType")) block.Integer("ServerType", 2);
  if (mistype && missing == "ServerType") block.String("ServerType", "msSlave");
  if (keep("MasterStatus")) block.String("MasterStatus", "connected");
  if (keep("Usage")) block.Bytes("Usage", UsageBlock());
  // This Usage block has only GlobalCPU; the cases expect its load to fail just as an absent Usage
  // does.
  if (mistype && missing == "Usage") block.Bytes("Usage", WireBlock().Integer("GlobalCPU", 1).Build());
  if (keep("Archiving")) block.Bytes("Archiving", ArchivingBlock());
  if (keep("DatabaseStatus")) block.String("DatabaseStatus", "OK");
  return block.Build();
}

// The cases show UpTime, ServerType and Usage are required, while MasterStatus, Version, Archiving
// and DatabaseStatus load as empty. A missing UpTime leaves every field at "old". A missing
// ServerType leaves only UpTime loaded. A missing Usage still loads DatabaseStatus but leaves
// Archiving.Camera at "old".
TEST(ServerInfoTest, ExplicitLoadStopsAtTheFirstMissingRequiredValue) {
  struct Case {
    const char* missing;
    bool mistype;
    bool loads;
    // What the fields hold afterwards; before the load they hold 1 and "old".
    uint32_t upTime;
    const char* status;
    const char* camera;
    const char* database;
  };
  const Case cases[] = {
      {"UpTime", false, false, 1, "old", "old", "old"},
      {"UpTime", true, false, 1, "old", "old", "old"},
      {"ServerType", false, false, 3600, "old", "old", "old"},
      {"ServerType", true, false, 3600, "old", "old", "old"},
      {"MasterStatus", false, true, 3600, "", "Entrada", "OK"},
      {"Version", false, true, 3600, "connected", "Entrada", "OK"},  // an empty block of strings loads
      {"Usage", false, false, 3600, "connected", "old", "OK"},
      {"Usage", true, false, 3600, "connected", "old", "OK"},
      {"Archiving", false, true, 3600, "connected", "", "OK"},
      {"DatabaseStatus", false, true, 3600, "connected", "Entrada", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.missing) + (c.mistype ? " mistyped" : " missing"));
    TServerInfo info;
    info.UpTime = 1;
    info.MasterStatus = "old";
    info.Archiving.Camera = "old";
    info.DatabaseStatus = "old";
    EXPECT_EQ(info.Deserialize(ExplicitBlockWithout(c.missing, c.mistype)), c.loads);
    EXPECT_EQ(info.UpTime, c.upTime);
    EXPECT_EQ(info.MasterStatus, c.status);
    EXPECT_EQ(info.Archiving.Camera, c.camera);
    EXPECT_EQ(info.DatabaseStatus, c.database);
  }
}

// Neither the two stray bytes nor empty input parse as a block, so both loads fail.
TEST(ServerInfoTest, ExplicitLoadRefusesBytesThatAreNoBlock) {
  TServerInfo info;
  const TBytes garbage{0x02, 0xFF};
  EXPECT_FALSE(info.Deserialize(garbage));
  EXPECT_FALSE(info.Deserialize({}));
}

// 0x101 loads as msMaster: only the low byte, 0x01, is kept as the ordinal.
TEST(ServerInfoTest, ServerTypeKeepsTheLowByteOfItsOrdinal) {
  TServerInfo info;
  TCommParams edited;
  ASSERT_TRUE(edited.Deserialize(ExplicitBlockWithout("ServerType")));
  edited.CreateIntegerParam("ServerType", 0x101);
  EXPECT_TRUE(info.LoadParams(edited));
  EXPECT_EQ(info.ServerType, msMaster);
}

// Every TServerFeatures switch travels as a String, and the order here is the order on the wire.
TEST(ServerInfoTest, RecordsKeepTheirFieldOrder) {
  EXPECT_EQ(FieldWireLayout<TServerFeatures>(),
            "Maps:String GlobalEvents:String Analytics:String LicensePlateRecognition:String WebPages:String "
            "PTZPatrol:String PTZLocking:String CameraPrivacyMode:String ReportAuthentication:String "
            "Bookmark:String Archiving:String EdgeRecordingPlayback:String OperationalMap:String "
            "RecordingLock:String");
  EXPECT_EQ(FieldWireLayout<TServerInfoVersion>(),
            "Version:String ReleaseDate:String ReleaseType:String ReleasePlatform:String");
  EXPECT_EQ(FieldWireLayout<TServerInfoUsage>(),
            "GlobalCPU:Integer UsedSystemMemory:Integer UsedGlobalMemory:Integer PhysicalMemory:Integer "
            "TotalConnections:Integer TotalClients:Integer InputTraffic:Int64 OutputTraffic:Int64");
  EXPECT_EQ(FieldWireLayout<TServerInfoArchiving>(), "InProgress:String Camera:String");
  EXPECT_EQ(FieldWireLayout<TSlaveServerConnectionInfo>(), "Address:String ID:String");
}

// The sizes are powers of two above 2^32, so any 32-bit truncation would show. Recordings nests
// two blocks of Minimum, Maximum and Average doubles.
TEST(ServerInfoTest, DiskUsageItemIsByteExact) {
  TServerDiskUsage usage;
  usage.VolumeID = "/srv";
  usage.VolumeSize = 1LL << 40;
  usage.FreeDiskSpace = 1LL << 39;
  usage.AllocatedDiskSpace = 1LL << 38;
  usage.Recordings.UsedDiskSpace = 1LL << 37;
  usage.Recordings.RecordingDays = {1, 30, 12.5};
  usage.Recordings.EstRecordingDays = {2, 60, 25};

  auto days = [](double minimum, double maximum, double average) {
    return WireBlock().Double("Minimum", minimum).Double("Maximum", maximum).Double("Average", average).Build();
  };
  const TBytes recordings = WireBlock()
                                .Int64("UsedDiskSpace", 1LL << 37)
                                .Bytes("RecordingDays", days(1, 30, 12.5))
                                .Bytes("EstRecordingDays", days(2, 60, 25))
                                .Build();
  const TBytes expected = WireBlock()
                              .String("VolumeID", "/srv")
                              .Int64("VolumeSize", 1LL << 40)
                              .Int64("FreeDiskSpace", 1LL << 39)
                              .Int64("AllocatedDiskSpace", 1LL << 38)
                              .Bytes("Recordings", recordings)
                              .Build();
  EXPECT_EQ(SerializeRecord(usage), expected);

  // A one-item list writes CO 1 and the item's block under REC0, and reads back to an equal item.
  TServerDiskUsageList list;
  list.Add(usage);
  const TBytes listBytes = list.Serialize();
  EXPECT_EQ(listBytes, WireBlock().Integer("CO", 1).Bytes("REC0", expected).Build());
  TServerDiskUsageList back;
  EXPECT_TRUE(back.Deserialize(listBytes));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items(0), usage);
}

// IndexOf compares volume IDs without regard to case and answers -1 when nothing matches.
TEST(ServerInfoTest, DiskUsageListFindsVolumesIgnoringCase) {
  TServerDiskUsageList list;
  list.Add(TServerDiskUsage{"C:\\", 0, 0, 0, {}});
  list.Add(TServerDiskUsage{"Volume{ab}", 0, 0, 0, {}});
  EXPECT_EQ(list.IndexOf("volume{AB}"), 1);
  EXPECT_EQ(list.IndexOf("c:\\"), 0);
  EXPECT_EQ(list.IndexOf("D:\\"), -1);
  list.Lock();
  list.Unlock();
}

// The release date text follows the short-date format, so the test fixes that format inside
// ScopedLocalizationState.
TEST(ServerInfoTest, VersionRecordCarriesThisBuildsTextsOnLinux) {
  ScopedLocalizationState state;
  SetShortDateFormat("dd/mm/yyyy");
  const TServerInfoVersion version = GetServerInfoVersion();
  EXPECT_EQ(version, (TServerInfoVersion{"7.3.0.2", "31/07/2020", "Final", "Linux"}));
}

}  // namespace
}  // namespace ostravix
