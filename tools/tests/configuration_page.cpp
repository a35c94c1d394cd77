/*
 * Reads the configuration page line by line into records, enumerations and JSON examples.
 * TPageReader is a small state machine. It keeps the engine from the last level-two heading, the
 * record paths from the last level-three heading, which table is open, and whether a json block is
 * being collected. Each line either changes that state or, as a table row, adds to the record or
 * enumeration opened last. A record row with too few cells becomes an empty field rather than an
 * error.
 */
#include "tools/tests/configuration_page.h"

#include <cctype>
#include <optional>
#include <sstream>

namespace ostravix::peer {
namespace {

constexpr std::string_view kRecordHeader = "| field | wire key | type | default | unit | meaning |";
constexpr std::string_view kEnumerationHeader = "| enumeration | values |";

// The texts inside backticks, in order.
std::vector<std::string> BacktickedTexts(std::string_view Text) {
  std::vector<std::string> texts;
  // Collects the text between pairs of backticks; an unmatched last backtick is ignored, so `a`
  // and `b` gives a, b.
  for (size_t open = Text.find('`'); open != std::string_view::npos; open = Text.find('`', open)) {
    const size_t close = Text.find('`', open + 1);
    if (close == std::string_view::npos) break;
    texts.emplace_back(Text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return texts;
}

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

// The cells of a table row, trimmed; none for a line that is no row or a separator row.
std::vector<std::string> Cells(std::string_view line) {
  std::vector<std::string> cells;
  // A separator row such as |---|---| gives no cells; | a | b | gives a and b, and any text after
  // the last bar is dropped.
  if (!line.starts_with('|') || line.starts_with("|---")) return cells;
  size_t from = 1;
  for (size_t bar = line.find('|', from); bar != std::string_view::npos; bar = line.find('|', from)) {
    cells.push_back(Trim(line.substr(from, bar - from)));
    from = bar + 1;
  }
  return cells;
}

// The whole cell as one backticked text, or nothing.
std::string WholeBackticked(const std::string& cell) {
  const std::vector<std::string> texts = BacktickedTexts(cell);
  // Exactly one backticked text filling the whole cell: `5` gives 5, but `5` seconds or `a` `b`
  // give empty.
  return texts.size() == 1 && cell == "`" + texts[0] + "`" ? texts[0] : std::string();
}

std::optional<TPeerEngine> EngineOfHeading(std::string_view heading) {
  // Where a heading names both engines, the first check wins.
  if (heading.find("QRVAnalytics") != std::string_view::npos) return TPeerEngine::Quorvane;
  if (heading.find("VCA") != std::string_view::npos) return TPeerEngine::VCA;
  return std::nullopt;
}

TPageField ReadField(const std::vector<std::string>& cells) {
  TPageField field;
  // A row with fewer than four cells gives an all-empty field, which is still added to the record.
  if (cells.size() < 4) return field;
  field.Name = WholeBackticked(cells[0]);
  field.WireKeys = BacktickedTexts(cells[1]);
  field.Type = cells[2];
  field.Default = WholeBackticked(cells[3]);
  return field;
}

// "`caNone` 0, `caRed` 1": each name at the ordinal after it.
std::vector<std::string> ReadEnumerationValues(const std::string& cell) {
  std::vector<std::string> values;
  std::istringstream items(cell);
  for (std::string item; std::getline(items, item, ',');) {
    const std::vector<std::string> names = BacktickedTexts(item);
    const size_t close = item.rfind('`');
    if (names.size() != 1 || close == std::string::npos) continue;
    // The ordinal is the number after the last backtick; stoul skips leading spaces and throws
    // when no number follows.
    const size_t ordinal = std::stoul(item.substr(close + 1));
    // Gaps stay as empty strings, so `a` 0, `c` 2 gives a, empty, c.
    if (values.size() <= ordinal) values.resize(ordinal + 1);
    values[ordinal] = names[0];
  }
  return values;
}

class TPageReader {
public:
  TConfigurationPage Read(std::string_view text) {
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) Line(line);
    return std::move(page_);
  }

private:
  void Line(const std::string& line) {
    // Inside a json block every line goes to the example, so headings and tables there are not
    // read.
    if (example_) return ExampleLine(line);
    if (line.starts_with("## ")) {
      engine_ = EngineOfHeading(line);
      // A new section resets the paths to the top of the file; a heading naming neither engine
      // empties engine_, which closes the section.
      paths_ = {""};
    } else if (line.starts_with("### ")) {
      paths_ = BacktickedTexts(line);
      if (paths_.empty()) paths_ = {""};
    } else if (line.starts_with("```json") && engine_) {
      example_ = TPageExample{*engine_, {}};
    } else if (line == kRecordHeader && engine_) {
      // Each record header opens a new record with the current paths, and the rows that follow go
      // to it.
      page_.Records.push_back({*engine_, paths_, {}});
      table_ = Table::Record;
    } else if (line == kEnumerationHeader) {
      table_ = Table::Enumeration;
    } else if (!line.starts_with('|')) {
      table_ = Table::None;
    } else {
      Row(Cells(line));
    }
  }

  void Row(const std::vector<std::string>& cells) {
    if (cells.empty()) return;
    if (table_ == Table::Record) page_.Records.back().Fields.push_back(ReadField(cells));
    if (table_ == Table::Enumeration && cells.size() >= 2) {
      // A repeated enumeration name replaces the earlier values.
      page_.Enumerations[cells[0]] = ReadEnumerationValues(cells[1]);
    }
  }

  void ExampleLine(const std::string& line) {
    // Any line starting with three backticks ends the example; the rest of that line is ignored.
    if (line.starts_with("```")) {
      page_.Examples.push_back(std::move(*example_));
      example_.reset();
    } else {
      example_->Json += line + "\n";
    }
  }

  enum class Table { None, Record, Enumeration };

  TConfigurationPage page_;
  std::optional<TPeerEngine> engine_;
  std::vector<std::string> paths_ = {""};
  Table table_ = Table::None;
  std::optional<TPageExample> example_;
};

}  // namespace

TConfigurationPage ReadConfigurationPage(std::string_view Text) { return TPageReader().Read(Text); }

}  // namespace ostravix::peer
