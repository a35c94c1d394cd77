#include "tools/peer/peer_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace ostravix::peer {
namespace {

constexpr std::string_view kPasswordRefusal =
    "the password is never given as an argument: set OSTRAVIX_ADMIN_PASSWORD or use --password-file FILE";

// Any option that looks like it carries a password, in whatever spelling.
bool IsPasswordOption(std::string_view name) {
  if (name == "-p") return true;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.starts_with("-") && lower.find("pass") != std::string::npos && name != "--password-file";
}

std::optional<TPeerVerb> VerbFromName(std::string_view name) {
  if (name == "login") return TPeerVerb::Login;
  if (name == "health") return TPeerVerb::Health;
  if (name == "create-session") return TPeerVerb::CreateSession;
  if (name == "stream") return TPeerVerb::Stream;
  if (name == "load") return TPeerVerb::Load;
  return std::nullopt;
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(std::string_view text, double& value) {
  // from_chars for double is locale-free and exact, as the integers are.
  double v = 0;
  if (!ParseNumber(text, v) || !std::isfinite(v) || v < 0) return false;
  value = v;
  return true;
}

// "WxH" with both sides positive and at most kMaxFrameSide.
bool ParseSize(std::string_view text, int32_t& Width, int32_t& Height) {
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

// One option with its value; false with Error for an unknown option or a bad value.
bool ApplyOption(std::string_view name, const std::string& value, TPeerOptions& o, std::string& Error) {
  auto bad = [&] {
    Error = "invalid value for " + std::string(name);
    return false;
  };
  if (name == "--host") {
    if (value.empty()) return bad();
    o.Host = value;
    o.HostGiven = true;
  } else if (name == "--port") {
    if (!ParseNumber(value, o.Port) || o.Port == 0) return bad();
  } else if (name == "--password-file") {
    if (value.empty()) return bad();
    o.PasswordFile = value;
  } else if (name == "--engine") {
    if (value == "quorvane") o.Engine = TPeerEngine::Quorvane;
    else if (value == "vca") o.Engine = TPeerEngine::VCA;
    else return bad();
  } else if (name == "--config") {
    o.ConfigFile = value;
  } else if (name == "--session") {
    if (value.empty()) return bad();
    o.Session = value;
  } else if (name == "--width") {
    if (!ParseNumber(value, o.Width) || o.Width <= 0) return bad();
  } else if (name == "--height") {
    if (!ParseNumber(value, o.Height) || o.Height <= 0) return bad();
  } else if (name == "--folder") {
    o.Folder = value;
  } else if (name == "--video") {
    o.Video = value;
  } else if (name == "--fps") {
    if (!ParseSeconds(value, o.Fps)) return bad();
  } else if (name == "--save-pictures") {
    o.SavePictures = value;
  } else if (name == "--linger") {
    if (!ParseSeconds(value, o.Linger)) return bad();
  } else if (name == "--answer-timeout") {
    if (!ParseSeconds(value, o.AnswerTimeout) || o.AnswerTimeout == 0) return bad();
  } else if (name == "--frame-size") {
    if (!ParseSize(value, o.FrameWidth, o.FrameHeight)) return bad();
  } else if (name == "--connections") {
    if (!ParseNumber(value, o.Connections) || o.Connections <= 0 || o.Connections > kMaxLoadConnections) return bad();
  } else if (name == "--sessions") {
    if (!ParseNumber(value, o.Sessions) || o.Sessions <= 0 || o.Sessions > kMaxLoadSessions) return bad();
  } else if (name == "--seconds") {
    if (!ParseSeconds(value, o.RunSeconds) || o.RunSeconds == 0) return bad();
  } else if (name == "--warmup") {
    if (!ParseSeconds(value, o.Warmup)) return bad();
  } else if (name == "--server-pid") {
    if (!ParseNumber(value, o.ServerPid) || o.ServerPid <= 0) return bad();
  } else if (name == "--discover") {
    if (!ParseSeconds(value, o.Discover) || o.Discover == 0) return bad();
  } else {
    Error = "unknown option " + std::string(name);
    return false;
  }
  return true;
}

bool CheckVerbOptions(TPeerOptions& o, std::string& Error) {
  const bool frames = o.Verb == TPeerVerb::Stream || o.Verb == TPeerVerb::Load;
  const TPeerOptions defaults;
  if (frames && o.Folder.empty() == o.Video.empty()) {
    Error = std::string(o.Verb == TPeerVerb::Load ? "load" : "stream") +
            " needs exactly one of --folder DIR and --video FILE";
    return false;
  }
  if (!frames && (!o.Folder.empty() || !o.Video.empty() || o.Fps != 0 || o.FrameWidth != 0)) {
    Error = "--folder, --video, --fps and --frame-size belong to stream and load";
    return false;
  }
  if (o.Lockstep && o.Verb != TPeerVerb::Stream) {
    Error = "--lockstep belongs to stream";
    return false;
  }
  if (o.FrameWidth != 0 && o.Video.empty()) {
    Error = "--frame-size scales --video pictures only";
    return false;
  }
  const bool loadOnly = o.Connections != defaults.Connections || o.Sessions != defaults.Sessions ||
                        o.RunSeconds != defaults.RunSeconds || o.Warmup != 0 || o.ServerPid != 0 ||
                        o.Discover != 0;
  if (o.Verb != TPeerVerb::Load && loadOnly) {
    Error = "--connections, --sessions, --seconds, --warmup, --server-pid and --discover belong to load";
    return false;
  }
  if (o.Warmup >= o.RunSeconds) {
    Error = "--warmup must be below --seconds";
    return false;
  }
  if (o.Verb == TPeerVerb::Load && o.Discover != 0 && o.HostGiven) {
    Error = "--discover finds the servers: it excludes --host";
    return false;
  }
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
  if (Args[0] == "--help" || Args[0] == "-h") {
    r.Ok = r.Help = true;
    return r;
  }
  const auto verb = VerbFromName(Args[0]);
  if (!verb) {
    // Stray words are not quoted: one of them could be a password typed by mistake.
    r.Error = "unknown verb (expected login, health, create-session, stream or load)";
    return r;
  }
  r.Options.Verb = *verb;
  for (size_t i = 1; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    const size_t eq = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, eq);
    if (name == "--help" || name == "-h") {
      r.Ok = r.Help = true;
      return r;
    }
    if (name == "--admin" || name == "--lockstep") {
      if (eq != std::string::npos) {
        r.Error = std::string(name) + " takes no value";
        return r;
      }
      (name == "--admin" ? r.Options.Admin : r.Options.Lockstep) = true;
      continue;
    }
    if (!name.starts_with("--")) {
      r.Error = "unexpected argument (options start with --)";
      return r;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < Args.size()) {
      value = Args[++i];
    } else {
      r.Error = "missing value for " + std::string(name);
      return r;
    }
    if (!ApplyOption(name, value, r.Options, r.Error)) return r;
  }
  r.Ok = CheckVerbOptions(r.Options, r.Error);
  return r;
}

std::string PeerUsage() {
  return "usage: ostravix-peer VERB [options]\n"
         "verbs:\n"
         "  login           log in and print the answer\n"
         "  health          log in and print the server's health\n"
         "  create-session  log in, create a session, wait for results, delete it\n"
         "  stream          as create-session, sending frames from --folder or --video\n"
         "  load            many sessions over many connections at a steady rate; prints\n"
         "                  one JSON summary, and progress on stderr every second\n"
         "options:\n"
         "  --host HOST (127.0.0.1)  --port PORT (8610)\n"
         "  --admin                  log in as the administrator; the password comes from\n"
         "                           OSTRAVIX_ADMIN_PASSWORD or --password-file FILE\n"
         "  --engine quorvane|vca    (quorvane)  --config FILE  the engine record as JSON\n"
         "  --session NAME (peer)    --width W --height H  analysis size (320 x 240)\n"
         "  --folder DIR             JPEG files (.jpg, .jpeg) or H.264 access units (.h264,\n"
         "                           .264: one per file, Annex B; a unit with an IDR slice\n"
         "                           goes as a key frame), sent in name order\n"
         "  --video FILE             a video, decoded and re-encoded as JPEG\n"
         "  --fps N                  pace the frames (0: as fast as allowed)\n"
         "  --lockstep               wait for each frame's answer\n"
         "  --save-pictures DIR      keep the JPEG pictures of received events\n"
         "  --linger S (2)           seconds without results that end the wait\n"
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
         "                           --host, and spread the connections over them,\n"
         "                           least loaded first\n";
}

bool ReadPeerPassword(const TPeerOptions& Options, const char* EnvValue, std::string& Password, std::string& Error) {
  if (Options.PasswordFile.empty()) {
    if (EnvValue == nullptr) {
      Error = "--admin needs the password in OSTRAVIX_ADMIN_PASSWORD or --password-file FILE";
      return false;
    }
    Password = EnvValue;
    return true;
  }
  std::ifstream in(Options.PasswordFile, std::ios::binary);
  if (!in) {
    Error = "cannot read the password file";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  Password = std::move(text);
  return true;
}

}  // namespace ostravix::peer
