/*
 * Checks how the peer tool reads its command line and its passwords. ParsePeerArguments turns the
 * words after the program name into a TPeerArguments whose Ok, Error, Help and Options the tests
 * inspect. PeerMain wraps it, writing usage to the first stream and errors to the second, and
 * returns an exit code. ReadPeerPassword and ReadPeerSecrets take the options and an environment
 * value that may be null, fill output strings, and return false with a message. Across the refusal
 * tests, a password or stray word typed on the command line never appears in an error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/peer/peer_options.h"
#include "tools/peer/peer_run.h"

namespace ostravix::peer {
namespace {

// A command line that must be refused, and a fragment its error must contain; the rest of the
// message may say anything.
struct TRefusedCase {
  std::vector<std::string> Args;
  std::string ErrorPart;
};

// Any option whose name reads as a password is refused: long or short, in any case, before or
// after the verb, with its value joined by = or given as the next word. The message sends the user
// to OSTRAVIX_ADMIN_PASSWORD and never quotes the value typed.
TEST(PeerArguments, RefusesEveryFormOfPasswordArgumentWithoutQuotingIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"login", "--password", "hunter2"},
      {"login", "--password=hunter2"},
      {"login", "--pass=hunter2"},
      {"login", "-p", "hunter2"},
      {"--password=hunter2", "login"},
      {"stream", "--folder", "x", "--admin-password=hunter2"},
      {"login", "--Passwd", "hunter2"},
      {"config", "set", "--admin", "--new-password", "hunter2"},
  };
  for (const auto& args : cases) {
    const TPeerArguments r = ParsePeerArguments(args);
    EXPECT_FALSE(r.Ok) << args[0];
    EXPECT_NE(r.Error.find("OSTRAVIX_ADMIN_PASSWORD"), std::string::npos);
    EXPECT_EQ(r.Error.find("hunter2"), std::string::npos);
  }
}

TEST(PeerArguments, ReadsVerbsAndOptionsInBothForms) {
  // The verb comes first and options follow in either form, a separate value word or --name=value;
  // --admin and --lockstep take no value, and --host keeps an IPv6 literal whole.
  const TPeerArguments r = ParsePeerArguments({"stream", "--host", "::1", "--port=9000", "--admin", "--engine",
                                               "vca", "--config", "c.json", "--session=Cam1", "--width", "640",
                                               "--height=480", "--folder", "pics", "--fps", "12.5", "--lockstep",
                                               "--save-pictures", "out", "--linger=0.5", "--password-file", "pw"});
  ASSERT_TRUE(r.Ok) << r.Error;
  const TPeerOptions& o = r.Options;
  EXPECT_EQ(o.Verb, TPeerVerb::Stream);
  EXPECT_EQ(o.Host, "::1");
  EXPECT_EQ(o.Port, 9000);
  EXPECT_TRUE(o.Admin);
  EXPECT_EQ(o.Engine, TPeerEngine::VCA);
  EXPECT_EQ(o.ConfigFile, "c.json");
  EXPECT_EQ(o.Session, "Cam1");
  EXPECT_EQ(o.Width, 640);
  EXPECT_EQ(o.Height, 480);
  EXPECT_EQ(o.Folder, "pics");
  // --fps and --linger are real numbers, so fractions such as 12.5 and 0.5 are kept.
  EXPECT_DOUBLE_EQ(o.Fps, 12.5);
  EXPECT_TRUE(o.Lockstep);
  EXPECT_EQ(o.SavePictures, "out");
  EXPECT_DOUBLE_EQ(o.Linger, 0.5);
  EXPECT_EQ(o.PasswordFile, "pw");
}

TEST(PeerArguments, ReadsTheLoadOptions) {
  // --frame-size is WIDTHxHEIGHT, split here into 384 and 288; --warmup 59.5 is accepted because
  // it stays below --seconds 60.
  const TPeerArguments r =
      ParsePeerArguments({"load", "--connections", "8", "--sessions=8", "--fps", "2.5", "--seconds", "60", "--video",
                          "v.avi", "--frame-size", "384x288", "--server-pid", "4242", "--discover=3", "--warmup", "59.5"});
  ASSERT_TRUE(r.Ok) << r.Error;
  const TPeerOptions& o = r.Options;
  EXPECT_EQ(o.Verb, TPeerVerb::Load);
  EXPECT_EQ(o.Connections, 8);
  EXPECT_EQ(o.Sessions, 8);
  EXPECT_DOUBLE_EQ(o.Fps, 2.5);
  EXPECT_DOUBLE_EQ(o.RunSeconds, 60);
  EXPECT_EQ(o.Video, "v.avi");
  EXPECT_EQ(o.FrameWidth, 384);
  EXPECT_EQ(o.FrameHeight, 288);
  EXPECT_EQ(o.ServerPid, 4242);
  EXPECT_DOUBLE_EQ(o.Discover, 3);
  EXPECT_DOUBLE_EQ(o.Warmup, 59.5);
  // HostGiven records whether --host was typed, apart from Host's default value.
  EXPECT_FALSE(o.HostGiven);

  // With only the required --folder and --fps, load falls back to one connection, one session and
  // a ten-second run, with zero for the server pid, discovery and warmup.
  const TPeerArguments d = ParsePeerArguments({"load", "--folder", "f", "--fps", "1"});
  ASSERT_TRUE(d.Ok) << d.Error;
  EXPECT_EQ(d.Options.Connections, 1);
  EXPECT_EQ(d.Options.Sessions, 1);
  EXPECT_DOUBLE_EQ(d.Options.RunSeconds, 10);
  EXPECT_EQ(d.Options.ServerPid, 0);
  EXPECT_DOUBLE_EQ(d.Options.Discover, 0);
  EXPECT_DOUBLE_EQ(d.Options.Warmup, 0);
  // An explicit --warmup=0 parses to the same zero as leaving the option out.
  EXPECT_DOUBLE_EQ(ParsePeerArguments({"load", "--folder", "f", "--fps", "1", "--warmup=0"}).Options.Warmup, 0);
}

// --tls switches the default port from 8610 to 8410, yet a --port given before or after it wins;
// --ca fills Tls.CAFile and --tls-insecure sets Tls.Insecure.
TEST(PeerArguments, TlsTakesTheTlsPortUnlessOneIsGivenAndItsCaFile) {
  struct TCase {
    std::vector<std::string> Args;
    uint16_t Port;
    std::string CAFile;
    bool Insecure;
  } cases[] = {
      {{"login", "--tls"}, 8410, "", false},
      {{"login", "--tls", "--port", "8610"}, 8610, "", false},
      {{"login", "--port=9000", "--tls", "--ca", "ca.pem"}, 9000, "ca.pem", false},
      {{"health", "--tls", "--tls-insecure"}, 8410, "", true},
  };
  for (const TCase& c : cases) {
    const TPeerArguments r = ParsePeerArguments(c.Args);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(r.Options.Tls.Enabled);
    EXPECT_EQ(r.Options.Port, c.Port);
    EXPECT_EQ(r.Options.Tls.CAFile, c.CAFile);
    EXPECT_EQ(r.Options.Tls.Insecure, c.Insecure);
  }
  // Without --tls, TLS stays disabled.
  EXPECT_FALSE(ParsePeerArguments({"login"}).Options.Tls.Enabled);
}

TEST(PeerArguments, ReadsTheAdministratorVerbs) {
  // config is a two-word verb; get and set choose ConfigGet or ConfigSet.
  const TPeerArguments get = ParsePeerArguments({"config", "get", "--admin"});
  ASSERT_TRUE(get.Ok) << get.Error;
  EXPECT_EQ(get.Options.Verb, TPeerVerb::ConfigGet);

  // NAME=VALUE words are gathered in order wherever they stand among the options, and a value may
  // contain a space, as in Site B.
  const TPeerArguments set = ParsePeerArguments(
      {"config", "set", "Network=Site B", "--admin", "TCP.SSL.UseSSL=true", "--new-password-file", "new"});
  ASSERT_TRUE(set.Ok) << set.Error;
  EXPECT_EQ(set.Options.Verb, TPeerVerb::ConfigSet);
  EXPECT_EQ(set.Options.ConfigAssignments, (std::vector<std::string>{"Network=Site B", "TCP.SSL.UseSSL=true"}));
  EXPECT_EQ(set.Options.NewPasswordFile, "new");

  const TPeerArguments reset = ParsePeerArguments({"reset-password", "--admin", "--tls"});
  ASSERT_TRUE(reset.Ok) << reset.Error;
  EXPECT_EQ(reset.Options.Verb, TPeerVerb::ResetPassword);
}

TEST(PeerArguments, DefaultsAreQuorvaneOnTheDefaultPortWithTwoSecondsLinger) {
  const TPeerArguments r = ParsePeerArguments({"create-session"});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Options.Verb, TPeerVerb::CreateSession);
  EXPECT_EQ(r.Options.Engine, TPeerEngine::Quorvane);
  EXPECT_EQ(r.Options.Host, "127.0.0.1");
  EXPECT_EQ(r.Options.Port, 8610);
  EXPECT_FALSE(r.Options.Admin);
  EXPECT_DOUBLE_EQ(r.Options.Linger, 2);
  // --help after a verb sets Help instead of being refused.
  EXPECT_TRUE(ParsePeerArguments({"health", "--help"}).Help);
}

// The cases show the rules the parser keeps. A verb is required and must be known. A value option
// needs a value, and an unknown option is named wherever it is placed. Ports lie in 1 to 65535 and
// numbers must parse whole, so 12x, nan and an empty string fail. stream and load need exactly one
// of --folder and --video, and load needs --fps. --warmup stays below --seconds, so 10 against the
// default 10 fails. Options outside their verb are refused, and --ca and --tls-insecure need --tls
// and exclude each other.
TEST(PeerArguments, RefusesMalformedCommandLines) {
  // config get, config set and reset-password need --admin. config set takes known field names
  // with checked values, refuses AdminPassword by name, and needs at least one assignment or a
  // new-password file.
  const std::vector<TRefusedCase> cases = {
      {{}, "missing verb"},
      {{"dance"}, "unknown verb"},
      {{"login", "--port"}, "missing value for --port"},
      {{"login", "--port", "0"}, "--port"},
      {{"login", "--port", "70000"}, "invalid value for --port (a port, 1 to 65535)"},
      {{"login", "--port", "12x"}, "--port"},
      {{"login", "--engine", "other"}, "--engine"},
      {{"login", "--colour", "red"}, "unknown option --colour"},
      // Unknown wherever it stands: last, where a value would be missing, and before a value
      // option.
      {{"login", "--bogus"}, "unknown option --bogus"},
      {{"login", "--bogus=1"}, "unknown option --bogus"},
      {{"login", "--bogus", "--port", "9000"}, "unknown option --bogus"},
      {{"stream", "--folder", "a", "--fps", "0"}, "invalid value for --fps (frames per second above 0, one a day at the least; leave --fps out"},
      {{"stream", "--folder", "a", "--fps", "-2"}, "invalid value for --fps"},
      {{"stream", "--folder", ""}, "invalid value for --folder"},
      {{"create-session", "--config", ""}, "invalid value for --config"},
      {{"login", "stray"}, "unexpected argument"},
      {{"hunter2"}, "unknown verb"},
      {{"login", "--admin=yes"}, "takes no value"},
      {{"stream"}, "exactly one of --folder"},
      {{"stream", "--folder", "a", "--video", "b"}, "exactly one of --folder"},
      {{"login", "--folder", "a"}, "belong to stream and load"},
      {{"stream", "--folder", "a", "--linger", "-1"}, "--linger"},
      {{"stream", "--folder", "a", "--fps", "nan"}, "--fps"},
      {{"load", "--fps", "5"}, "load needs exactly one of --folder"},
      {{"load", "--folder", "a"}, "load needs --fps above 0"},
      {{"health", "--lockstep"}, "--lockstep belongs to stream and load"},
      {{"load", "--folder", "a", "--fps", "5", "--connections", "0"}, "--connections"},
      {{"load", "--folder", "a", "--fps", "5", "--connections", "1025"}, "--connections"},
      {{"load", "--folder", "a", "--fps", "5", "--sessions", "-2"}, "--sessions"},
      {{"load", "--folder", "a", "--fps", "5", "--seconds", "0"}, "--seconds"},
      {{"load", "--folder", "a", "--fps", "5", "--warmup", "-1"}, "invalid value for --warmup"},
      {{"load", "--folder", "a", "--fps", "5", "--warmup", "x"}, "invalid value for --warmup"},
      {{"load", "--folder", "a", "--fps", "5", "--warmup", "inf"}, "invalid value for --warmup"},
      {{"load", "--folder", "a", "--fps", "5", "--warmup", "nan"}, "invalid value for --warmup"},
      {{"load", "--folder", "a", "--fps", "5", "--warmup", ""}, "invalid value for --warmup"},
      {{"load", "--folder", "a", "--fps", "5", "--warmup", "10"}, "--warmup must be below --seconds"},
      {{"load", "--folder", "a", "--fps", "5", "--seconds", "3", "--warmup", "4"}, "--warmup must be below --seconds"},
      {{"stream", "--folder", "a", "--warmup", "1"}, "belong to load"},
      {{"load", "--folder", "a", "--fps", "5", "--server-pid", "x1"}, "--server-pid"},
      {{"load", "--folder", "a", "--fps", "5", "--discover", "3", "--host", "h"}, "excludes --host"},
      {{"load", "--folder", "a", "--fps", "5", "--frame-size", "320x240"}, "scales --video pictures only"},
      {{"load", "--video", "v", "--fps", "5", "--frame-size", "320"}, "--frame-size"},
      {{"load", "--video", "v", "--fps", "5", "--frame-size", "0x240"}, "--frame-size"},
      {{"load", "--video", "v", "--fps", "5", "--frame-size", "9000x240"}, "--frame-size"},
      {{"stream", "--folder", "a", "--sessions", "4"}, "belong to load"},
      {{"health", "--discover", "2"}, "belong to load"},
      {{"login", "--ca", "ca.pem"}, "--ca and --tls-insecure go with --tls"},
      {{"login", "--tls-insecure"}, "--ca and --tls-insecure go with --tls"},
      {{"login", "--tls", "--tls-insecure", "--ca", "ca.pem"}, "excludes --ca"},
      {{"login", "--tls=yes"}, "takes no value"},
      {{"config"}, "unknown verb"},
      {{"config", "stray"}, "unknown verb"},
      {{"config", "get"}, "need --admin"},
      {{"reset-password"}, "need --admin"},
      {{"config", "set", "--admin"}, "config set needs NAME=VALUE or --new-password-file FILE"},
      {{"config", "set", "--admin", "Colour=stray"}, "no field Colour"},
      {{"config", "set", "--admin", "TCP.Port=stray"}, "TCP.Port takes a port, 1 to 65535"},
      {{"config", "set", "--admin", "AdminPassword=hunter2"}, "is not set by name"},
      {{"config", "set", "--admin", "stray"}, "config set takes NAME=VALUE"},
      {{"config", "get", "--admin", "Network=x"}, "unexpected argument"},
      {{"login", "--admin", "--new-password-file", "f"}, "--new-password-file belongs to config set"},
  };
  for (const auto& c : cases) {
    const TPeerArguments r = ParsePeerArguments(c.Args);
    EXPECT_FALSE(r.Ok) << c.ErrorPart;
    // Only a fragment is matched, so a message may carry more explanation than the case names.
    EXPECT_NE(r.Error.find(c.ErrorPart), std::string::npos) << r.Error;
    // Stray words are never echoed: one of them could be a password.
    EXPECT_EQ(r.Error.find("stray"), std::string::npos);
    EXPECT_EQ(r.Error.find("hunter2"), std::string::npos);
  }
}

// An argument error is one line and a pointer to --help, not the whole usage; --help
// itself prints the usage.
TEST(PeerArguments, AnErrorIsOneLineAndAPointerToHelp) {
  // Said is the expected opening of the error stream, matched as a prefix.
  struct TCase {
    std::vector<std::string> Args;
    std::string Said;
  } cases[] = {
      {{"login", "--bogus", "x"}, "ostravix-peer: unknown option --bogus\n"},
      {{"login", "--bogus"}, "ostravix-peer: unknown option --bogus\n"},
      {{"fly"}, "ostravix-peer: unknown verb"},
      {{"stream", "--lockstep"}, "ostravix-peer: stream needs exactly one of --folder DIR and --video FILE\n"},
  };
  for (const TCase& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(PeerMain(c.Args, nullptr, out, err), kPeerExitFailed) << c.Said;
    EXPECT_EQ(out.str(), "");
    const std::string said = err.str();
    // rfind starting at position 0 can only match at the start, so this checks a prefix; the fly
    // case stops its prefix before whatever follows unknown verb.
    EXPECT_EQ(said.rfind(c.Said, 0), 0u) << said;
    EXPECT_TRUE(said.ends_with("\nostravix-peer --help lists the verbs and options\n")) << said;
    // Two line ends in all, the reason and the --help pointer, so the usage text is never printed
    // on error.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  }
  std::ostringstream out, err;
  // --help alone succeeds, prints exactly PeerUsage on the output stream and nothing on the error
  // stream.
  EXPECT_EQ(PeerMain({"--help"}, nullptr, out, err), kPeerExitOk);
  EXPECT_EQ(out.str(), PeerUsage());
  EXPECT_EQ(err.str(), "");
}

// Each bad command line is a usage error: exit 2, one line saying why and the pointer to
// --help, nothing on stdout. The bounds' own figures are let through.
TEST(PeerArguments, EachBadCommandLineExitsWithTheUsageCode) {
  // loadWith puts a valid load line in front of the extra words, so each case fails only for what
  // it adds.
  const std::vector<std::string> load = {"load", "--folder", "a", "--fps", "5"};
  const auto loadWith = [&](std::vector<std::string> More) {
    More.insert(More.begin(), load.begin(), load.end());
    return More;
  };
  // These cases show the limits: seconds options stop at 86400, --answer-timeout must be above 0,
  // --fps needs at least one frame a day, and the width and height lie in 1 to 8192. A value
  // option followed by another option reports a missing value, even when joined with =. --discover
  // excludes --host, --port and --admin.
  const std::vector<TRefusedCase> cases = {
      // A value left out before the next option is missing, not taken as the value.
      {{"create-session", "--config", "--lockstep"}, "missing value for --config"},
      {{"login", "--host", "--tls"}, "missing value for --host"},
      {{"login", "--host=--tls"}, "missing value for --host"},
      {{"stream", "--folder", "--video", "v.avi"}, "missing value for --folder"},
      {{"login", "--answer-timeout", "--port", "1"}, "missing value for --answer-timeout"},
      // Discovery finds the servers and their ports; an administrator never logs in to one.
      {loadWith({"--discover", "3", "--port", "8610"}), "it excludes --host and --port"},
      {loadWith({"--port=8610", "--discover=3"}), "it excludes --host and --port"},
      {loadWith({"--discover", "3", "--admin"}), "--discover excludes --admin: announcements are not authenticated"},
      // Seconds at most 86400, one day; --fps at least one frame a day.
      {{"stream", "--folder", "a", "--linger", "86400.5"}, "invalid value for --linger (seconds, 0 to 86400)"},
      {{"login", "--answer-timeout", "86401"}, "invalid value for --answer-timeout (seconds above 0, at most 86400)"},
      {{"login", "--answer-timeout", "1e300"}, "invalid value for --answer-timeout"},
      {loadWith({"--seconds", "86401"}), "invalid value for --seconds"},
      {loadWith({"--warmup", "90000"}), "invalid value for --warmup"},
      {loadWith({"--discover", "86401"}), "invalid value for --discover"},
      {{"stream", "--folder", "a", "--fps", "0.00001"}, "one a day at the least"},
      {{"stream", "--folder", "a", "--fps", "inf"}, "invalid value for --fps"},
      // The analysis size: each side 1 to 8192, the largest picture the server decodes.
      {{"create-session", "--width", "8193"}, "invalid value for --width (1 to 8192)"},
      {{"create-session", "--height", "8193"}, "invalid value for --height (1 to 8192)"},
      {{"create-session", "--width", "0"}, "invalid value for --width"},
      {{"create-session", "--height", "-240"}, "invalid value for --height"},
  };
  for (const TRefusedCase& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(PeerMain(c.Args, nullptr, out, err), kPeerExitFailed) << c.ErrorPart;
    // Every message starts with the program name and a colon.
    EXPECT_EQ(err.str().rfind("ostravix-peer: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(c.ErrorPart), std::string::npos) << err.str();
    EXPECT_TRUE(err.str().ends_with("\nostravix-peer --help lists the verbs and options\n")) << err.str();
    EXPECT_EQ(out.str(), "") << c.ErrorPart;
  }
  // Values on each limit pass: 86400 seconds, a warmup of 86399 under 86400, and 8192 and 1 as
  // sides. One frame a day is 1/86400, about 0.00001157 fps, so 0.0000116 passes while 0.00001
  // above fails. A value starting with a dash is taken when joined with = or when it is a lone
  // dash.
  const std::vector<std::vector<std::string>> bounds = {
      {"stream", "--folder", "a", "--linger", "86400", "--answer-timeout", "86400"},
      loadWith({"--seconds", "86400", "--warmup", "86399", "--discover", "86400"}),
      {"stream", "--folder", "a", "--fps", "0.0000116"},
      {"create-session", "--width", "8192", "--height", "8192"},
      {"create-session", "--width", "1", "--height", "1"},
      {"create-session", "--config=-zones.json", "--session", "-"},
  };
  for (const auto& args : bounds) {
    const TPeerArguments r = ParsePeerArguments(args);
    EXPECT_TRUE(r.Ok) << args[1] << ": " << r.Error;
  }
}

// A password file's trailing CR LF is removed while a colon and inner spaces stay. Once a file is
// named the environment value is not used, and a missing file fails rather than falling back.
TEST(PeerPassword, ComesFromTheFileWithoutItsLineEndOrFromTheEnvironment) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "ostravix_peer_password_test";
  std::ofstream(file) << "s3cret:with spaces\r\n";
  TPeerOptions o;
  std::string password, error;
  o.PasswordFile = file.string();
  ASSERT_TRUE(ReadPeerPassword(o, "ignored", password, error)) << error;
  EXPECT_EQ(password, "s3cret:with spaces");
  std::filesystem::remove(file);
  EXPECT_FALSE(ReadPeerPassword(o, "ignored", password, error));

  o.PasswordFile.clear();
  // With no file, the environment value is the password; a null value fails with a message naming
  // OSTRAVIX_ADMIN_PASSWORD.
  ASSERT_TRUE(ReadPeerPassword(o, "from-env", password, error));
  EXPECT_EQ(password, "from-env");
  EXPECT_FALSE(ReadPeerPassword(o, nullptr, password, error));
  EXPECT_NE(error.find("OSTRAVIX_ADMIN_PASSWORD"), std::string::npos);
}

// An empty environment value, or an empty file such as /dev/null, gives the empty password and
// overwrites whatever the string held.
TEST(PeerPassword, TheEmptyPasswordOfANewServerIsGivenEmptyAndTheMessageSaysHow) {
  TPeerOptions o;
  std::string password = "before", error;
  ASSERT_TRUE(ReadPeerPassword(o, "", password, error));
  EXPECT_EQ(password, "");
  o.PasswordFile = "/dev/null";
  password = "before";
  ASSERT_TRUE(ReadPeerPassword(o, nullptr, password, error)) << error;
  EXPECT_EQ(password, "");

  o.PasswordFile.clear();
  // With neither source, the message spells out both ways to give an empty password on purpose.
  EXPECT_FALSE(ReadPeerPassword(o, nullptr, password, error));
  EXPECT_NE(error.find("OSTRAVIX_ADMIN_PASSWORD= (set and empty)"), std::string::npos) << error;
  EXPECT_NE(error.find("--password-file /dev/null"), std::string::npos) << error;
}

// ReadPeerSecrets keeps the current password in Password and reads NewPassword from its file,
// dropping the line end.
TEST(PeerPassword, TheNewPasswordComesFromItsFileAndIsNeverEmpty) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "ostravix_peer_new_password_test";
  std::ofstream(file) << "n3w one\n";
  TPeerOptions o;
  o.Admin = true;
  o.NewPasswordFile = file.string();
  TPeerSecrets secrets;
  std::string error;
  ASSERT_TRUE(ReadPeerSecrets(o, "old", secrets, error)) << error;
  EXPECT_EQ(secrets.Password, "old");
  EXPECT_EQ(secrets.NewPassword, "n3w one");

  // A file holding only a line end leaves an empty new password after stripping, which is refused;
  // a missing file gives its own message.
  std::ofstream(file) << "\n";
  EXPECT_FALSE(ReadPeerSecrets(o, "old", secrets, error));
  EXPECT_NE(error.find("the new password is empty"), std::string::npos) << error;
  std::filesystem::remove(file);
  EXPECT_FALSE(ReadPeerSecrets(o, "old", secrets, error));
  EXPECT_NE(error.find("cannot read the new password's file"), std::string::npos) << error;
}

}  // namespace
}  // namespace ostravix::peer
