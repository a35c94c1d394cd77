/*
 * Checks the server-information commands against their exact wire blocks and their load rules.
 * AllCommands pairs twenty command makers with the blocks they must produce, built by hand with
 * WireBlock. ExpectCommandsTravelExactly sends each one, compares the bytes, re-creates the
 * command by name through the registry and resends it. The remaining tests give hand-built
 * TCommParams to LoadParams to pin down partial loads: a failed server-info load leaves the slave
 * list untouched, absent bytes parameters load as empty lists, and a broken list item makes the
 * load answer false.
 */
#include "model/server/server_info_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/protocol/command_mapping.h"
#include "core/base/compression.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// The ServerInfo case expects this record in its explicit-key Serialize form, so this record and
// the command's own Info must match field for field.
TServerInfo SampleInfo() {
  TServerInfo info;
  info.Version = {"7.3.0.2", "31/07/2020", "Final", "Linux"};
  info.UpTime = 42;
  info.ServerType = msMaster;
  info.Usage.TotalConnections = 2;
  return info;
}

// A parameterless block is exactly what each Get* request and both backup commands must write.
TBytes EmptyBlock() { return WireBlock().Build(); }

// The lambda captures args by value, so every call of the maker builds a fresh command from its
// own copies of the arguments.
template <class T, class... Args>
std::function<std::unique_ptr<TCommCommand>()> Make(Args... args) {
  return [=] { return std::unique_ptr<TCommCommand>(new T(args...)); };
}

std::vector<CommandCase> AllCommands() {
  TServerFeatures features;
  features.Maps = true;
  features.RecordingLock = true;

  // List-holding commands can't be filled through constructor arguments, so they are filled after
  // construction. usageList holds the same item, so its Serialize gives the expected Usage bytes.
  auto diskUsage = [] {
    auto command = std::make_unique<TCommCommandServerDiskUsage>();
    command->Usage.Add(TServerDiskUsage{"/srv", 100, 40, 50, {}});
    return std::unique_ptr<TCommCommand>(std::move(command));
  };
  TServerDiskUsageList usageList;
  usageList.Add(TServerDiskUsage{"/srv", 100, 40, 50, {}});

  auto ipList = [] {
    auto command = std::make_unique<TCommCommandServerIPList>();
    command->IPs.Add("10.0.0.1");
    command->IPs.Add("::1");
    return std::unique_ptr<TCommCommand>(std::move(command));
  };
  // A list travels as a nested block: "CO" holds the count and "REC<i>" holds item i, in insertion
  // order. Each IP item is a block with one "Data" string.
  const TBytes ips = WireBlock()
                         .Integer("CO", 2)
                         .Bytes("REC0", WireBlock().String("Data", "10.0.0.1").Build())
                         .Bytes("REC1", WireBlock().String("Data", "::1").Build())
                         .Build();

  auto serverInfo = [] {
    auto command = std::make_unique<TCommCommandServerInfo>(SampleInfo());
    command->SlaveConnections.Add({"10.0.0.2:8610", "slave-1"});
    return std::unique_ptr<TCommCommand>(std::move(command));
  };
  // The slave list uses the same CO/REC layout, but the expected wire wraps it in CompressBytes,
  // unlike the Usage and IPs lists.
  const TBytes slaves = WireBlock()
                            .Integer("CO", 1)
                            .Bytes("REC0", WireBlock().String("Address", "10.0.0.2:8610").String("ID", "slave-1").Build())
                            .Build();

  // Enums travel as their names ("msSlave", "tmErro"), booleans as "True" and times as doubles.
  // Features goes through SerializeRecord, while Info goes through Serialize, so the two nested
  // records use different forms.
  return {
      {"TCommCommandGetServerID", Make<TCommCommandGetServerID>(), EmptyBlock()},
      {"TCommCommandServerID", Make<TCommCommandServerID>(String("srv-1")), WireBlock().String("ID", "srv-1").Build()},
      {"TCommCommandGetServerType", Make<TCommCommandGetServerType>(), EmptyBlock()},
      {"TCommCommandServerType", Make<TCommCommandServerType>(msSlave, true),
       WireBlock().String("ServerType", "msSlave").String("IsFailover", "True").Build()},
      {"TCommCommandGetSlaveServerSyncItems", Make<TCommCommandGetSlaveServerSyncItems>(), EmptyBlock()},
      {"TCommCommandSlaveServerSyncItems",
       Make<TCommCommandSlaveServerSyncItems>(TServerMasterSlaveSyncItemTypes{msiUsers, msiLPR}),
       WireBlock().Bytes("SyncItems", TBytes{0x22}).Build()},
      {"TCommCommandGetServerFeatures", Make<TCommCommandGetServerFeatures>(), EmptyBlock()},
      {"TCommCommandServerFeatures", Make<TCommCommandServerFeatures>(features),
       WireBlock().Bytes("Features", SerializeRecord(features)).Build()},
      {"TCommCommandGetServerTime", Make<TCommCommandGetServerTime>(), EmptyBlock()},
      {"TCommCommandServerTime", Make<TCommCommandServerTime>(TDateTime(44043.5), TDateTime(44043.25)),
       WireBlock().Double("LocalTime", 44043.5).Double("UTCTime", 44043.25).Build()},
      {"TCommCommandGetServerInfo", Make<TCommCommandGetServerInfo>(), EmptyBlock()},
      {"TCommCommandServerInfo", serverInfo,
       WireBlock().Bytes("Info", SampleInfo().Serialize()).Bytes("SlaveConnections", CompressBytes(slaves)).Build()},
      {"TCommCommandGetServerDiskUsage", Make<TCommCommandGetServerDiskUsage>(), EmptyBlock()},
      {"TCommCommandServerDiskUsage", diskUsage, WireBlock().Bytes("Usage", usageList.Serialize()).Build()},
      {"TCommCommandServerMessage",
       Make<TCommCommandServerMessage>(String("Aviso"), String("Disco cheio"), tmErro),
       WireBlock().String("Title", "Aviso").String("MessageText", "Disco cheio").String("MessageType", "tmErro").Build()},
      {"TCommCommandStartManualSystemBackup", Make<TCommCommandStartManualSystemBackup>(), EmptyBlock()},
      {"TCommCommandManualSystemBackupComplete", Make<TCommCommandManualSystemBackupComplete>(), EmptyBlock()},
      {"TCommCommandGetServerIPList", Make<TCommCommandGetServerIPList>(), EmptyBlock()},
      {"TCommCommandServerIPList", ipList, WireBlock().Bytes("IPs", ips).Build()},
      {"TCommCommandServerGMapsConfig", Make<TCommCommandServerGMapsConfig>(String("key-123")),
       WireBlock().String("APIKey", "key-123").Build()},
  };
}

// Checking the count of distinct names returned catches a duplicated or dropped row in
// AllCommands. RunCommandRegistrations fills the registry that CreateCommandFromName consults.
TEST(ServerInfoCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 20u);
}

// Registering a second time throws instead of replacing the classes already registered.
TEST(ServerInfoCommandsTest, RegistrationTwiceIsRefused) {
  ScopedCommandRegistry registry;
  RegisterServerInfoLibraryCommands();
  EXPECT_THROW(RegisterServerInfoLibraryCommands(), ECommandAlreadyRegistered);
}

// Info holds only LocalDateTime, so the load fails at the missing UpTime. SlaveConnections is then
// never read: the old item survives even though the parameter carries an empty list.
TEST(ServerInfoCommandsTest, ServerInfoWithoutUpTimeLeavesTheSlaveListAlone) {
  TCommCommandServerInfo command;
  command.SlaveConnections.Add({"a", "1"});
  TCommParams params;
  params.CreateBytesParam("Info", WireBlock().DateTime("LocalDateTime", 1).Build());
  params.CreateBytesParam("SlaveConnections", CompressBytes(WireBlock().Integer("CO", 0).Build()));
  EXPECT_FALSE(command.LoadParams(params));
  ASSERT_EQ(command.SlaveConnections.Count(), 1);
  EXPECT_EQ(command.SlaveConnections.Items(0).ID, "1");
}

// Even an empty slave list is written as a compressed block with CO 0 rather than being left out.
TEST(ServerInfoCommandsTest, EmptySlaveListStillTravelsAsACompressedCount) {
  TCommCommandServerInfo command(SampleInfo());
  TCommParams& params = command.GetParams();
  EXPECT_EQ(DecompressBytes(params.ReadBytesView("SlaveConnections")), WireBlock().Integer("CO", 0).Build());
}

// Info loads in every case, so the result depends only on SlaveConnections. A count of 1 with no
// REC0 fails. Bytes that aren't compressed read as an empty list and still succeed. An absent
// parameter also loads as empty. In all three cases the earlier item "1" is cleared.
TEST(ServerInfoCommandsTest, ServerInfoAnswersTheSlaveListsLoad) {
  struct Case {
    const char* name;
    TBytes slaveConnections;
    bool loads;
    int count;
  };
  const Case cases[] = {
      {"an item is missing", CompressBytes(WireBlock().Integer("CO", 1).Build()), false, 0},
      {"not compressed: read as an empty list", WireBlock().Integer("CO", 0).Build(), true, 0},
      {"absent", {}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandServerInfo command;
    command.SlaveConnections.Add({"a", "1"});
    TCommParams params;
    params.CreateBytesParam("Info", SampleInfo().Serialize());
    // An empty slaveConnections means the parameter is not created at all.
    if (!c.slaveConnections.empty()) params.CreateBytesParam("SlaveConnections", c.slaveConnections);
    EXPECT_EQ(command.LoadParams(params), c.loads);
    EXPECT_EQ(command.Info, SampleInfo());
    EXPECT_EQ(command.SlaveConnections.Count(), c.count);
  }
}

// With the parameter missing, each list load answers true and leaves the list empty, dropping the
// item added beforehand.
TEST(ServerInfoCommandsTest, AbsentBytesParametersLoadAsEmpty) {
  TCommParams empty;
  TCommCommandServerDiskUsage usage;
  usage.Usage.Add(TServerDiskUsage{"/srv", 1, 1, 1, {}});
  EXPECT_TRUE(usage.LoadParams(empty));
  EXPECT_EQ(usage.Usage.Count(), 0);

  TCommCommandServerIPList ips;
  ips.IPs.Add("10.0.0.1");
  EXPECT_TRUE(ips.LoadParams(empty));
  EXPECT_EQ(ips.IPs.Count(), 0);

  TCommCommandServerFeatures features;
  features.Features.Maps = true;
  EXPECT_TRUE(features.LoadParams(empty));
  EXPECT_TRUE(features.Features.Maps);  // no value names: the switches keep theirs
}

// Both failures come from an item that doesn't load. For IPs, CO claims 1 but no REC0 follows.
TEST(ServerInfoCommandsTest, ListLoadsAnswerFalseForABrokenItem) {
  TCommParams params;
  params.CreateBytesParam("Usage", WireBlock().Integer("CO", 1).Bytes("REC0", WireBlock().Build()).Build());
  TCommCommandServerDiskUsage usage;
  EXPECT_FALSE(usage.LoadParams(params));  // VolumeSize is required

  TCommParams ipParams;
  ipParams.CreateBytesParam("IPs", WireBlock().Integer("CO", 1).Build());
  TCommCommandServerIPList ips;
  EXPECT_FALSE(ips.LoadParams(ipParams));
}

}  // namespace
}  // namespace ostravix
