#include "server/vca/vca_token_list.h"

#include <libxml/parser.h>

#include <charconv>
#include <limits>

#include "core/base/text_compare.h"

namespace ostravix {

namespace {

bool IsName(std::string_view Token, std::string_view Name) {
  return Token.size() == Name.size() && TextEquals(Token, Name);
}

bool IsEnd(std::string_view Token, std::string_view Name) {
  return Token.size() == Name.size() + 1 && Token[0] == '/' && TextEquals(Token.substr(1), Name);
}

template <class Int>
bool ParseInteger(std::string_view Text, Int& Value) {
  if (!Text.empty() && Text[0] == '+') {
    Text.remove_prefix(1);
    if (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) return false;
  }
  if (Text.empty()) return false;
  Int parsed{};
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), parsed);
  if (error != std::errc() || end != Text.data() + Text.size()) return false;
  Value = parsed;
  return true;
}

TVCATokenList& TokensOf(void* Context) { return *static_cast<TVCATokenList*>(Context); }

std::string_view ToView(const xmlChar* Text) { return Text != nullptr ? reinterpret_cast<const char*>(Text) : ""; }

void OnStartDocument(void* Context) { TokensOf(Context).Clear(); }

void OnEndDocument(void*) {}

void OnStartElement(void* Context, const xmlChar* LocalName, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                    int, const xmlChar**) {
  TokensOf(Context).Add(ToView(LocalName));
}

void OnEndElement(void* Context, const xmlChar* LocalName, const xmlChar*, const xmlChar*) {
  TokensOf(Context).AddEnd(ToView(LocalName));
}

void OnCharacters(void* Context, const xmlChar* Text, int Length) {
  TokensOf(Context).Add({reinterpret_cast<const char*>(Text), size_t(Length > 0 ? Length : 0)});
}

// Damaged metadata is nobody's business but the reader's: libxml2 prints nothing.
void OnError(void*, xmlErrorPtr) {}

xmlSAXHandler MakeHandler() {
  xmlSAXHandler handler{};
  handler.startDocument = OnStartDocument;
  handler.endDocument = OnEndDocument;
  handler.startElementNs = OnStartElement;
  handler.endElementNs = OnEndElement;
  handler.characters = OnCharacters;
  handler.serror = OnError;
  handler.initialized = XML_SAX2_MAGIC;
  return handler;
}

}  // namespace

void TVCATokenList::Clear() {
  text_.clear();
  spans_.clear();
}

void TVCATokenList::Add(std::string_view Text) {
  spans_.push_back({uint32_t(text_.size()), uint32_t(Text.size())});
  text_.append(Text);
}

void TVCATokenList::AddEnd(std::string_view Name) {
  spans_.push_back({uint32_t(text_.size()), uint32_t(Name.size() + 1)});
  text_ += '/';
  text_.append(Name);
}

int TVCATokenList::FindName(std::string_view Name, int Lo, int Hi) const {
  for (int i = Clamp(Lo); i <= ClampHi(Hi); ++i) {
    if (IsName(Token(i), Name)) return i;
  }
  return -1;
}

bool TVCATokenList::FindVCAElement(std::string_view Name, int Lo, int Hi, int& Start, int& End) const {
  const int start = FindName(Name, Lo, Hi);
  if (start < 0) return false;
  for (int i = start + 1; i <= ClampHi(Hi); ++i) {
    if (IsEnd(Token(i), Name)) {
      Start = start;
      End = i;
      return true;
    }
  }
  return false;
}

bool TVCATokenList::ReadVCAElementText(std::string_view Name, int Lo, int Hi, std::string_view& Text) const {
  const int at = FindName(Name, Lo, Hi);
  if (at < 0 || at >= ClampHi(Hi)) return false;
  const std::string_view next = Token(at + 1);
  if (IsEnd(next, Name)) return false;
  Text = next;
  return true;
}

bool TVCATokenList::ReadVCAElementInteger(std::string_view Name, int Lo, int Hi, int32_t& Value) const {
  std::string_view text;
  return ReadVCAElementText(Name, Lo, Hi, text) && ParseInteger(text, Value);
}

bool TVCATokenList::ReadVCAElementInt64(std::string_view Name, int Lo, int Hi, int64_t& Value) const {
  std::string_view text;
  return ReadVCAElementText(Name, Lo, Hi, text) && ParseInteger(text, Value);
}

void BuildVCATokens(std::span<const uint8_t> Data, TVCATokenList& Tokens) {
  // A copy per pass: libxml2 takes the handler as writable, and passes run on several
  // session threads at once.
  static const xmlSAXHandler kHandler = MakeHandler();
  xmlSAXHandler handler = kHandler;
  // Emptied here too: libxml2 starts no document for an empty block or one it refuses at
  // once, and the last block's tokens must not be read again.
  Tokens.Clear();
  if (Data.empty() || Data.size() > size_t(std::numeric_limits<int>::max())) return;
  xmlSAXUserParseMemory(&handler, &Tokens, reinterpret_cast<const char*>(Data.data()), int(Data.size()));
}

}  // namespace ostravix
