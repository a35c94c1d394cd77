// docs/protocol.md's examples of what a client sends, read from the page and held against
// the frames the peer makes, so that a client written from the page alone sends what this
// server reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/protocol/command_frame.h"
#include "model/tests/wire_bytes.h"
#include "server/commands/analytics_payload_commands.h"
#include "tools/peer/peer_client.h"
#include "tools/peer/peer_config_json.h"

namespace ostravix::peer {
namespace {

std::string ProtocolPage() {
  std::ifstream in(std::string(OSTRAVIX_SOURCE_DIR) + "/docs/protocol.md");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example block (its lines indented by four spaces) that follows the paragraph
// starting with Lead, in the page's wire notation; empty when there is none.
std::string ExampleAfter(const std::string& Page, const std::string& Lead) {
  size_t at = Page.find("\n" + Lead);
  if (at == std::string::npos) return "";
  at = Page.find("\n\n    ", at);
  if (at == std::string::npos) return "";
  std::string example;
  std::istringstream lines(Page.substr(at + 2));
  for (std::string line; std::getline(lines, line) && line.starts_with("    ");) example += line + "\n";
  return example;
}

TEST(ProtocolPage, TheControlLoginExampleIsWhatThePeerSends) {
  const std::string example = ExampleAfter(ProtocolPage(), "The control login of that example as the client sends");
  ASSERT_FALSE(example.empty());
  TCommCommandAnalyticsLogin login;
  SetLoginAnswer(login, "00112233445566778899AABBCCDDEEFF", "QUORVANE 7.3.0 Final", "CLIENTNONCE", false, "");
  const TBytes frame = EncodeCommandFrame(login);
  EXPECT_EQ(frame.size(), 173u);
  EXPECT_EQ(frame, WireBytes(example)) << example;
}

TEST(ProtocolPage, TheCreateSessionExampleIsWhatThePeerSends) {
  const std::string example = ExampleAfter(ProtocolPage(), "A create-session as a client sends it");
  ASSERT_FALSE(example.empty());
  std::string error;
  const TPeerOptions defaults;  // QRVAnalytics, no --config, 320 x 240
  const auto configuration = LoadEngineConfiguration(defaults, error);
  ASSERT_NE(configuration, nullptr) << error;
  TCommCommandAnalyticsCreateSession request("Cam1", *configuration);
  const TBytes frame = EncodeCommandFrame(request);
  EXPECT_EQ(frame.size(), 206u);
  EXPECT_EQ(frame, WireBytes(example)) << example;
}

}  // namespace
}  // namespace ostravix::peer
