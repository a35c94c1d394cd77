/*
 * Turns the command line into TPeerOptions. First, any argument that looks like a password option
 * is refused. Then the verb is taken from the first one or two words, and the rest is walked as
 * flags, config set assignments, or value options looked up in a table, each value checked by its
 * own parser. Finally the options are cross-checked against the verb and each other. The same
 * options then decide where ReadPeerSecrets reads the administrator password and the new password
 * from, so parsing comes first.
 */
#include "tools/peer/peer_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>

#include "server/commands/analytics_types.h"
#include "tools/peer/peer_files.h"
#include "tools/peer/peer_server_config.h"

namespace ostravix::peer {
namespace {

// The message names no argument, so the refused text never appears in output.
constexpr std::string_view kPasswordRefusal =
    "the password is never given as an argument: set OSTRAVIX_ADMIN_PASSWORD or use --password-file FILE";

// Any option that looks like it carries a password, in whatever spelling.
bool IsPasswordOption(std::string_view name) {
  // "-p" is matched exactly. The lower-casing catches "--PASSWORD", "--passwd" and also
  // "--bypass". The two file options are exempt only in this exact spelling, so "--Password-File"
  // is refused. A word without a leading '-' never matches.
  if (name == "-p") return true;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.starts_with("-") && lower.find("pass") != std::string::npos && name != "--password-file" &&
         name != "--new-password-file";
}

// The verb at the front of Args and how many arguments name it ("config get" takes two).
std::optional<TPeerVerb> VerbFromArgs(const std::vector<std::string>& Args, size_t& Used) {
  static const std::pair<std::string_view, TPeerVerb> verbs[] = {
      {"login", TPeerVerb::Login},   {"health", TPeerVerb::Health},
      {"create-session", TPeerVerb::CreateSession}, {"stream", TPeerVerb::Stream},
      {"load", TPeerVerb::Load},     {"reset-password", TPeerVerb::ResetPassword}};
  // Used stays 1 for single-word verbs. A lone "config" falls through to the table, finds nothing
  // and gives nullopt, and "config foo" gives nullopt as well. Args[0] is read unchecked, so the
  // caller must first make sure Args is not empty.
  Used = 1;
  if (Args[0] == "config" && Args.size() > 1) {
    Used = 2;
    if (Args[1] == "get") return TPeerVerb::ConfigGet;
    if (Args[1] == "set") return TPeerVerb::ConfigSet;
    return std::nullopt;
  }
  for (const auto& [name, verb] : verbs) {
    if (Args[0] == name) return verb;
  }
  return std::nullopt;
}

bool IsAdminVerb(TPeerVerb Verb) {
  return Verb == TPeerVerb::ConfigGet || Verb == TPeerVerb::ConfigSet || Verb == TPeerVerb::ResetPassword;
}

// The number must fill the whole text, so " 8610" and "8610x" fail, and so does "70000" for a
// uint16_t port. For double, "1e3", "inf" and "nan" parse, which is why the callers also check
// isfinite and the range.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(std::string_view text, double& value) {
  // from_chars for double is locale-free and exact, as the integers are.
  double v = 0;
  // "2.5" is accepted. "-1", "nan" and anything above kMaxPeerSeconds are refused, and value is
  // left untouched on refusal.
  if (!ParseNumber(text, v) || !std::isfinite(v) || v < 0 || v > kMaxPeerSeconds) return false;
  value = v;
  return true;
}

// One side of a picture: 1 to kMaxFrameSide, the most the server decodes.
bool ParseSide(std::string_view text, int32_t& Side) {
  int32_t side = 0;
  if (!ParseNumber(text, side) || side <= 0 || side > kMaxFrameSide) return false;
  Side = side;
  return true;
}

// "WxH" with both sides positive and at most kMaxFrameSide.
bool ParseSize(std::string_view text, int32_t& Width, int32_t& Height) {
  // Splits at the first 'x': "640x480" gives 640 and 480. "640x" fails on the empty height, and
  // "640x480x2" fails because "480x2" does not parse whole.
  const size_t x = text.find('x');
  int32_t w = 0, h = 0;
  if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h) ||
      w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide) {
    return false;
  }
  Width = w;
  Height = h;
  return true;
}

// A text value, which may not be empty.
bool SetText(const std::string& value, std::string& field) {
  // An empty value is refused, which is what "--host=" or "--port=" runs into.
  if (value.empty()) return false;
  field = value;
  return true;
}

// The options that take a value: how each reads it (false for a bad value), and what a
// good one is where the option's name does not say.
struct TValueOption {
  std::string_view Name;
  // Stores the parsed value in the options and returns false for a bad one. Some lambdas write the
  // field before range-checking it, but a false result ends parsing anyway.
  bool (*Apply)(const std::string& value, TPeerOptions& o);
  // When not empty, this is added in brackets to the "invalid value" message.
  std::string_view Expected = {};
};

using O = TPeerOptions;
constexpr std::string_view kSecondsExpected = "seconds, 0 to 86400";
constexpr std::string_view kPositiveSecondsExpected = "seconds above 0, at most 86400";
// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. An option that is neither here nor a flag is unknown.
constexpr TValueOption kValueOptions[] = {
    {"--host", [](const std::string& v, O& o) { return o.HostGiven = SetText(v, o.Host); }},
    {"--port", [](const std::string& v, O& o) { return o.PortGiven = ParseNumber(v, o.Port) && o.Port != 0; },
     "a port, 1 to 65535"},
    {"--password-file", [](const std::string& v, O& o) { return SetText(v, o.PasswordFile); }},
    {"--new-password-file", [](const std::string& v, O& o) { return SetText(v, o.NewPasswordFile); }},
    {"--ca", [](const std::string& v, O& o) { return SetText(v, o.Tls.CAFile); }},
    {"--engine",
     [](const std::string& v, O& o) {
       if (v != "quorvane" && v != "vca") return false;
       o.Engine = v == "vca" ? TPeerEngine::VCA : TPeerEngine::Quorvane;
       return true;
     },
     "quorvane or vca"},
    {"--config", [](const std::string& v, O& o) { return SetText(v, o.ConfigFile); }},
    {"--session", [](const std::string& v, O& o) { return SetText(v, o.Session); }},
    {"--width", [](const std::string& v, O& o) { return ParseSide(v, o.Width); }, "1 to 8192"},
    {"--height", [](const std::string& v, O& o) { return ParseSide(v, o.Height); }, "1 to 8192"},
    {"--folder", [](const std::string& v, O& o) { return SetText(v, o.Folder); }},
    {"--video", [](const std::string& v, O& o) { return SetText(v, o.Video); }},
    // 0 would mean unpaced, which leaving --fps out says: a 0 given is more likely a slip.
    {"--fps", [](const std::string& v, O& o) { return ParseNumber(v, o.Fps) && std::isfinite(o.Fps) && o.Fps * kMaxPeerSeconds >= 1; },
     "frames per second above 0, one a day at the least; leave --fps out to send the frames unpaced"},
    {"--save-pictures", [](const std::string& v, O& o) { return SetText(v, o.SavePictures); }},
    {"--linger", [](const std::string& v, O& o) { return ParseSeconds(v, o.Linger); }, kSecondsExpected},
    {"--answer-timeout", [](const std::string& v, O& o) { return ParseSeconds(v, o.AnswerTimeout) && o.AnswerTimeout > 0; },
     kPositiveSecondsExpected},
    {"--frame-size", [](const std::string& v, O& o) { return ParseSize(v, o.FrameWidth, o.FrameHeight); },
     "WxH, each side 1 to 8192"},
    {"--connections",
     [](const std::string& v, O& o) {
       return ParseNumber(v, o.Connections) && o.Connections > 0 && o.Connections <= kMaxLoadConnections;
     },
     "1 to 1024"},
    {"--sessions",
     [](const std::string& v, O& o) { return ParseNumber(v, o.Sessions) && o.Sessions > 0 && o.Sessions <= kMaxLoadSessions; },
     "1 to 1024"},
    {"--seconds", [](const std::string& v, O& o) { return ParseSeconds(v, o.RunSeconds) && o.RunSeconds > 0; },
     kPositiveSecondsExpected},
    {"--warmup", [](const std::string& v, O& o) { return ParseSeconds(v, o.Warmup); }, kSecondsExpected},
    {"--server-pid", [](const std::string& v, O& o) { return ParseNumber(v, o.ServerPid) && o.ServerPid > 0; }},
    {"--discover", [](const std::string& v, O& o) { return ParseSeconds(v, o.Discover) && o.Discover > 0; },
     kPositiveSecondsExpected},
};

// A linear search over the table by exact name.
const TValueOption* ValueOptionOf(std::string_view name) {
  for (const TValueOption& option : kValueOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

// The options that take no value.
bool* FlagOf(std::string_view name, TPeerOptions& o) {
  // Options that take no value. Giving one twice just sets the same bool again.
  if (name == "--admin") return &o.Admin;
  if (name == "--lockstep") return &o.Lockstep;
  if (name == "--tls") return &o.Tls.Enabled;
  if (name == "--tls-insecure") return &o.Tls.Insecure;
  return nullptr;
}

bool CheckTlsOptions(TPeerOptions& o, std::string& Error) {
  // --ca and --tls-insecure are refused without --tls, and refused together. The TLS default port
  // replaces the plain one only when --port was not given.
  if (!o.Tls.Enabled && (o.Tls.Insecure || !o.Tls.CAFile.empty())) {
    Error = "--ca and --tls-insecure go with --tls";
    return false;
  }
  if (o.Tls.Insecure && !o.Tls.CAFile.empty()) {
    Error = "--tls-insecure checks no certificate: it excludes --ca";
    return false;
  }
  if (o.Tls.Enabled && !o.PortGiven) o.Port = kDefaultOstravixSSLPort;
  return true;
}

// Each check sets Error only when it fails, so Error is still empty on arrival here and
// Error.empty() reports whether --new-password-file was misplaced.
bool CheckAdminOptions(const TPeerOptions& o, std::string& Error) {
  if (IsAdminVerb(o.Verb) && !o.Admin) {
    Error = "config and reset-password need --admin";
    return false;
  }
  if (o.Verb != TPeerVerb::ConfigSet) {
    if (!o.NewPasswordFile.empty()) Error = "--new-password-file belongs to config set";
    return Error.empty();
  }
  if (o.ConfigAssignments.empty() && o.NewPasswordFile.empty()) {
    Error = "config set needs NAME=VALUE or --new-password-file FILE";
    return false;
  }
  // Checked against the record now, so that nothing is sent for a mistyped one.
  TOstravixConfig probe;
  return ApplyConfigAssignments(probe, o.ConfigAssignments, Error);
}

// The checks run in a fixed order, and the first one that fails supplies the message.
bool CheckVerbOptions(TPeerOptions& o, std::string& Error) {
  if (!CheckTlsOptions(o, Error) || !CheckAdminOptions(o, Error)) return false;
  const bool frames = o.Verb == TPeerVerb::Stream || o.Verb == TPeerVerb::Load;
  const TPeerOptions defaults;
  // Folder.empty() == Video.empty() holds both when neither is given and when both are.
  if (frames && o.Folder.empty() == o.Video.empty()) {
    Error = std::string(o.Verb == TPeerVerb::Load ? "load" : "stream") +
            " needs exactly one of --folder DIR and --video FILE";
    return false;
  }
  // Fps and FrameWidth being nonzero show that they were given. ParseSize always sets FrameHeight
  // together with FrameWidth.
  if (!frames && (!o.Folder.empty() || !o.Video.empty() || o.Fps != 0 || o.FrameWidth != 0)) {
    Error = "--folder, --video, --fps and --frame-size belong to stream and load";
    return false;
  }
  if (o.Lockstep && !frames) {
    Error = "--lockstep belongs to stream and load";
    return false;
  }
  if (o.FrameWidth != 0 && o.Video.empty()) {
    Error = "--frame-size scales --video pictures only";
    return false;
  }
  // A load option counts as given only when it differs from its default. An option set to its
  // default value therefore goes unnoticed on another verb.
  const bool loadOnly = o.Connections != defaults.Connections || o.Sessions != defaults.Sessions ||
                        o.RunSeconds != defaults.RunSeconds || o.Warmup != 0 || o.ServerPid != 0 ||
                        o.Discover != 0;
  if (o.Verb != TPeerVerb::Load && loadOnly) {
    Error = "--connections, --sessions, --seconds, --warmup, --server-pid and --discover belong to load";
    return false;
  }
  // Runs for every verb. Outside load, the check above has already refused any change to these two
  // fields.
  if (o.Warmup >= o.RunSeconds) {
    Error = "--warmup must be below --seconds";
    return false;
  }
  if (o.Discover != 0 && (o.HostGiven || o.PortGiven)) {
    Error = "--discover finds the servers and their ports: it excludes --host and --port";
    return false;
  }
  // Anyone on the network can announce: the password would go to whoever answered.
  if (o.Discover != 0 && o.Admin) {
    Error = "--discover excludes --admin: announcements are not authenticated, and the administrator's password "
            "must not go to whatever server answered one";
    return false;
  }
  // The !(Fps > 0) form is also false for NaN. For load, this is where a missing --fps is refused.
  if (o.Verb == TPeerVerb::Load && !(o.Fps > 0)) {
    Error = "load needs --fps above 0";
    return false;
  }
  return true;
}

}  // namespace

TPeerArguments ParsePeerArguments(const std::vector<std::string>& Args) {
  TPeerArguments r;
  // A password option anywhere is refused before anything else, so no error message
  // can ever echo it.
  for (const std::string& arg : Args) {
    // The name is the part before any '=': "--password=x" is checked as "--password". Separate
    // value words are checked too, so a value starting with '-' and containing "pass" is also
    // refused.
    const std::string_view name = std::string_view(arg).substr(0, arg.find('='));
    if (IsPasswordOption(name)) {
      r.Error = kPasswordRefusal;
      return r;
    }
  }
  if (Args.empty()) {
    r.Error = "missing verb";
    return r;
  }
  // Help is seen here only as the first word; after a valid verb, the loop below also accepts it
  // at any position.
  if (Args[0] == "--help" || Args[0] == "-h") {
    r.Ok = r.Help = true;
    return r;
  }
  size_t first = 1;
  const auto verb = VerbFromArgs(Args, first);
  if (!verb) {
    // Stray words are not quoted: one of them could be a password typed by mistake.
    r.Error = "unknown verb (expected login, health, create-session, stream, load, config get, config set or "
              "reset-password)";
    return r;
  }
  r.Options.Verb = *verb;
  for (size_t i = first; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    const size_t eq = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, eq);
    if (name == "--help" || name == "-h") {
      r.Ok = r.Help = true;
      return r;
    }
    // Flags are checked before anything else, so "--tls=1" is an error rather than a value option.
    if (bool* flag = FlagOf(name, r.Options)) {
      if (eq != std::string::npos) {
        r.Error = std::string(name) + " takes no value";
        return r;
      }
      *flag = true;
      continue;
    }
    // Config set takes bare NAME=VALUE words. Their name part (before the '=') does not start with
    // "--", so they land here; any other verb refuses them just below.
    if (!name.starts_with("--") && r.Options.Verb == TPeerVerb::ConfigSet) {
      r.Options.ConfigAssignments.push_back(arg);
      continue;
    }
    if (!name.starts_with("--")) {
      r.Error = "unexpected argument (options start with --)";
      return r;
    }
    // Known before its value is looked for, so that an unknown option is called so
    // wherever it stands.
    const TValueOption* option = ValueOptionOf(name);
    if (option == nullptr) {
      r.Error = "unknown option " + std::string(name);
      return r;
    }
    std::optional<std::string> value;
    // The value may follow as "--port=8610" or as the next argument. "--port=" gives an empty
    // value, which every parser refuses.
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < Args.size()) {
      value = Args[++i];
    }
    // No value starts with "--": that is the next option, the value left out before it
    // ("--config --lockstep").
    if (!value || value->starts_with("--")) {
      r.Error = "missing value for " + std::string(name);
      return r;
    }
    if (!option->Apply(*value, r.Options)) {
      r.Error = "invalid value for " + std::string(name);
      if (!option->Expected.empty()) r.Error += " (" + std::string(option->Expected) + ")";
      return r;
    }
  }
  // Ok holds only when every cross-check passes; otherwise Error holds the first failure's
  // message.
  r.Ok = CheckVerbOptions(r.Options, r.Error);
  return r;
}

std::string PeerUsage() {
  // Each settable configuration field goes on its own indented line, inside the config set entry.
  std::string fields;
  for (const std::string& field : SettableConfigFields()) fields += "\n    " + field;
  return "usage: ostravix-peer VERB [options]\n"
         "verbs:\n"
         "  login           log in and print the answer\n"
         "  health          log in and print the server's health\n"
         "  create-session  log in, create a session, wait for results, delete it\n"
         "  stream          as create-session, sending frames from --folder or --video\n"
         "  load            many sessions over many connections at a steady rate; prints\n"
         "                  one JSON summary, and progress on stderr every second\n"
         "  config get      (--admin) print the server's configuration: its fields by wire\n"
         "                  name and the network names heard (\"NetworkNames\");\n"
         "                  AdminPassword is always empty, the server never sends it\n"
         "  config set NAME=VALUE ...  (--admin) change those fields of the configuration\n"
         "                  and print the server's answer; NAME is a field's path or, where\n"
         "                  no other field has it, its own name (case ignored); VALUE as\n"
         "                  config get shows it (true, 8610, text, sslVerTLS1_2). Fields:" +
         fields +
         "\n"
         "  reset-password  (--admin) empty the administrator password\n"
         "options:\n"
         "  --host HOST (127.0.0.1)  --port PORT (8610; 8410 with --tls)\n"
         "  --tls                    connect to the TLS port, checking the server's\n"
         "                           certificate and that it names HOST\n"
         "  --ca FILE                the CA certificates (PEM) to check it against;\n"
         "                           without: the system's trust store\n"
         "  --tls-insecure           check no certificate at all (said on stderr)\n"
         "  --admin                  log in as the administrator; the password comes from\n"
         "                           OSTRAVIX_ADMIN_PASSWORD or --password-file FILE. A new\n"
         "                           server's password is empty, and only the machine\n"
         "                           itself may use it: OSTRAVIX_ADMIN_PASSWORD= (set and\n"
         "                           empty) or --password-file /dev/null\n"
         "  --new-password-file FILE config set: the new administrator password, from a\n"
         "                           file (never the command line; use --tls off the machine)\n"
         "  --engine quorvane|vca    (quorvane)  --config FILE  the engine record as JSON\n"
         "  --session NAME (peer)    --width W --height H  analysis size (320 x 240; each\n"
         "                           side 1 to 8192)\n"
         "  --folder DIR             JPEG files (.jpg, .jpeg) or H.264 access units (.h264,\n"
         "                           .264: one per file, Annex B; a unit with an IDR slice\n"
         "                           goes as a key frame), sent in name order\n"
         "  --video FILE             a video, decoded and re-encoded as JPEG\n"
         "  --fps N                  send N frames a second (N above 0); without it each\n"
         "                           frame goes as soon as it is read (--lockstep: answered)\n"
         "  --lockstep               wait for each frame's answer (load: each session's\n"
         "                           next frame waits for its last one's answer, so no\n"
         "                           frame is replaced and every one must be answered)\n"
         "                           The detectors time on the server's clock: send a\n"
         "                           recorded clip at its own rate (--fps 10 for a 10 fps\n"
         "                           clip). Unpaced, even in lockstep, it plays faster than\n"
         "                           real time and an alarm time of 20 s may never pass.\n"
         "                           A frame answered with an error names its source: the\n"
         "                           file name, or the video's frame index (0 first)\n"
         "  --save-pictures DIR      keep the JPEG pictures of received events\n"
         "  --linger S (2)           seconds without results that end the wait (seconds\n"
         "                           options: at most 86400, one day; --fps at least one\n"
         "                           frame a day)\n"
         "  --answer-timeout S (10)  seconds to wait for an answer\n"
         "  --frame-size WxH         scale --video pictures before encoding them\n"
         "load (needs --fps and --folder or --video; the frames are encoded once, at most\n"
         "the first 250, and sent in a loop; an H.264 folder should start with a key frame,\n"
         "and each session starts at a key frame, their key frames at different times):\n"
         "  --connections C (1)      connections, each logged in for control\n"
         "  --sessions S (1)         sessions per connection, each at --fps\n"
         "  --seconds T (10)         how long the frames flow\n"
         "  --warmup S (0)           the summary's \"measured\" window opens S seconds into\n"
         "                           the flow (S below T) and closes once every answer is in\n"
         "  --server-pid P           sample the server's CPU, memory and files from /proc\n"
         "  --discover S             listen S seconds for announced servers instead of\n"
         "                           --host, ask them side by side within one\n"
         "                           --answer-timeout, and spread the connections over\n"
         "                           those that log in and give a possible load, least\n"
         "                           loaded first (with --tls: their TLS ports); each\n"
         "                           server is given 2 s of that. Excludes --host, --port\n"
         "                           and --admin. Announcements are not authenticated:\n"
         "                           anyone on the local network can announce. Only\n"
         "                           --tls (with --ca or the trust store) proves a server:\n"
         "                           its certificate must name the announced address\n"
         "exit status:\n"
         "  0  done; stream and load: at least one frame was analysed, answered sidOK and\n"
         "     seOK (stderr counts the frames that failed, by their answer)\n"
         "  1  the server refused: the login, a session or the administrator's change\n"
         "  2  any other failure: the arguments (a usage error), a file, the connection,\n"
         "     TLS, an answer that never came (the login's, create-session's, health's,\n"
         "     delete-session's, the administrator's)\n"
         "  3  stream and load: frames were sent and not one was analysed (every answer an\n"
         "     error, or none came), or not one frame was sent; stderr says how many\n"
         "     failed and why\n";
}

namespace {

// A secret file's content without its trailing line end.
bool ReadSecretFile(const std::string& Path, const std::string& What, std::string& Secret, std::string& Error) {
  std::string text;
  if (!ReadPeerFile(Path, What, text, Error)) return false;
  // Only one trailing line end is removed: "secret\r\n" and "secret\n" both give "secret", while
  // "secret\n\n" gives "secret\n". An empty file, or /dev/null, gives an empty secret.
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  Secret = std::move(text);
  return true;
}

}  // namespace

bool ReadPeerPassword(const TPeerOptions& Options, const char* EnvValue, std::string& Password, std::string& Error) {
  // A password file takes precedence over the environment. A null EnvValue means the variable is
  // unset and is refused, while a set but empty variable is accepted as an empty password.
  if (Options.PasswordFile.empty()) {
    if (EnvValue == nullptr) {
      Error =
          "--admin needs the password in OSTRAVIX_ADMIN_PASSWORD or --password-file FILE; while the server's "
          "password is empty (a new server's, or after reset-password), give it empty, from the server's own "
          "machine: OSTRAVIX_ADMIN_PASSWORD= (set and empty) or --password-file /dev/null";
      return false;
    }
    Password = EnvValue;
    return true;
  }
  return ReadSecretFile(Options.PasswordFile, "the password file " + Options.PasswordFile, Password, Error);
}

bool ReadPeerSecrets(const TPeerOptions& Options, const char* EnvValue, TPeerSecrets& Secrets, std::string& Error) {
  // The password is read only with --admin. The new password is read whenever its file is given;
  // CheckAdminOptions has already limited that to config set.
  if (Options.Admin && !ReadPeerPassword(Options, EnvValue, Secrets.Password, Error)) return false;
  if (Options.NewPasswordFile.empty()) return true;
  if (!ReadSecretFile(Options.NewPasswordFile, "the new password's file " + Options.NewPasswordFile,
                      Secrets.NewPassword, Error)) {
    return false;
  }
  // An empty new password is refused here, as the message says, because reset-password is the verb
  // that empties it.
  if (Secrets.NewPassword.empty()) {
    Error = "the new password is empty (reset-password empties the password)";
    return false;
  }
  return true;
}

}  // namespace ostravix::peer
