// Runs the peer's program in-process against a server on a loopback port and keeps what it
// printed: the exit code, the JSON lines parsed, and the raw text of both streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/peer/peer_run.h"

namespace ostravix::peer::test {

struct TPeerRun {
  int Exit = -1;
  std::vector<nlohmann::json> Lines;
  std::string Out, Err;

  std::vector<nlohmann::json> Named(const std::string& Command) const {
    std::vector<nlohmann::json> found;
    for (const auto& line : Lines) {
      if (line["command"] == Command) found.push_back(line);
    }
    return found;
  }
  // The last line, which is the summary (null when nothing was printed).
  const nlohmann::json& Summary() const {
    static const nlohmann::json none;
    return Lines.empty() ? none : Lines.back();
  }
};

// Runs the peer with Args against 127.0.0.1:Port. It does not linger after the last frame
// (the tests' servers answer every frame before the peer moves on) and waits long for an
// answer the server owes, so only a broken server makes it give up.
inline TPeerRun RunPeerOn(uint16_t Port, std::vector<std::string> Args, const char* EnvPassword = nullptr) {
  Args.insert(Args.end(), {"--port", std::to_string(Port), "--linger", "0", "--answer-timeout", "30"});
  std::ostringstream out, err;
  TPeerRun run;
  run.Exit = PeerMain(Args, EnvPassword, out, err);
  run.Out = out.str();
  run.Err = err.str();
  std::istringstream lines(run.Out);
  for (std::string line; std::getline(lines, line);) {
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not a JSON line: " << line;
    run.Lines.push_back(std::move(parsed));
  }
  return run;
}

}  // namespace ostravix::peer::test
