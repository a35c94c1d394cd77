// The peer's command line: a verb and its options. The administrator password never comes
// from the command line (it would show in the process list and the shell history): it is
// read from OSTRAVIX_ADMIN_PASSWORD or from the file named by --password-file, and a new
// one for `config set` from the file named by --new-password-file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostravix::peer {

enum class TPeerVerb { Login, Health, CreateSession, Stream, Load, ConfigGet, ConfigSet, ResetPassword };

enum class TPeerEngine { Quorvane, VCA };

// Bounds of the load options: each connection holds a socket and a thread, and
// --frame-size pictures are encoded in memory.
inline constexpr int32_t kMaxLoadConnections = 1024;
inline constexpr int32_t kMaxLoadSessions = 1024;
inline constexpr int32_t kMaxFrameSide = 8192;
// The longest a seconds option may be (--linger, --answer-timeout, --seconds, --warmup,
// --discover) and the slowest --fps (one frame in that time): one day. Longer is a slip,
// and would overflow the clock's arithmetic.
inline constexpr double kMaxPeerSeconds = 86400;

// How a connection reaches the server's TLS port.
struct TPeerTlsOptions {
  bool Enabled = false;   // --tls
  std::string CAFile;     // PEM; empty: the system's trust store
  bool Insecure = false;  // --tls-insecure: the certificate is not checked at all
};

struct TPeerOptions {
  TPeerVerb Verb = TPeerVerb::Login;
  std::string Host = "127.0.0.1";
  uint16_t Port = 8610;          // 8410 with --tls unless --port is given
  bool PortGiven = false;
  TPeerTlsOptions Tls;
  bool Admin = false;           // log in as the administrator (needs the password)
  std::string PasswordFile;     // empty: OSTRAVIX_ADMIN_PASSWORD
  TPeerEngine Engine = TPeerEngine::Quorvane;
  std::string ConfigFile;       // the engine record as JSON; empty: the record's defaults
  std::string Session = "peer";  // the analytics session's name
  int32_t Width = 320;           // the engine's analysis size
  int32_t Height = 240;
  std::string Folder;            // stream and load: JPEG or H.264 files, sent in name order
  std::string Video;             // stream: a video file, re-encoded frame by frame as JPEG
  double Fps = 0;                // frames per second; 0 sends as fast as allowed
  bool Lockstep = false;         // wait for each frame's answer before the next
  std::string SavePictures;      // folder for the JPEG pictures of received events
  double Linger = 2;             // seconds without results that end the wait after the last frame
  double AnswerTimeout = 10;     // seconds to wait for an answer the server owes
  bool HostGiven = false;        // --host was named (load: it excludes --discover)
  // stream and load: --video pictures scaled to this size before encoding; 0: as decoded
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  // load
  int32_t Connections = 1;       // connections to open
  int32_t Sessions = 1;          // sessions per connection
  double RunSeconds = 10;        // how long the frames flow
  double Warmup = 0;             // seconds of the flow before the measured window opens
  int32_t ServerPid = 0;         // the server's process, sampled from /proc; 0: none
  double Discover = 0;           // seconds to listen for announced servers; 0: --host
  // config set
  std::vector<std::string> ConfigAssignments;  // NAME=VALUE, checked against the record when parsed
  std::string NewPasswordFile;                 // the new administrator password's file
};

// What the verbs need that never comes from the command line.
struct TPeerSecrets {
  std::string Password;     // the administrator's, with --admin
  std::string NewPassword;  // config set with --new-password-file
};

struct TPeerArguments {
  bool Ok = false;
  bool Help = false;  // --help: print the usage and exit 0
  std::string Error;  // when not Ok; never quotes an option's value
  TPeerOptions Options;
};

// Parses the arguments after the program name: the verb first, then options as
// "--name value" or "--name=value". Any form of a password option is refused.
TPeerArguments ParsePeerArguments(const std::vector<std::string>& Args);

// The usage text.
std::string PeerUsage();

// The administrator password: the file's content without its trailing line end when a
// password file is named, else EnvValue (the environment variable's value, or nullptr).
// False with Error when neither gives one or the file cannot be read; the error says how
// to give the empty password a new server starts with.
bool ReadPeerPassword(const TPeerOptions& Options, const char* EnvValue, std::string& Password, std::string& Error);

// The secrets Options asks for: the administrator password with --admin, the new one with
// --new-password-file (which may not be empty: reset-password empties it).
bool ReadPeerSecrets(const TPeerOptions& Options, const char* EnvValue, TPeerSecrets& Secrets, std::string& Error);

}  // namespace ostravix::peer
