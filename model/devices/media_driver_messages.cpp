/*
 * Holds the media driver advice table behind one process-wide mutex. BuildMediaDriverMessages
 * fills a fresh array from the fixed source table through a text lookup, then swaps it in and
 * counts the build; readers copy it out under the same lock. After SubscribeMediaDriverMessages
 * the language notifier reruns the build, until UnsubscribeMediaDriverMessages stops it and clears
 * the texts.
 */
#include "model/devices/media_driver_messages.h"

#include <mutex>

#include "core/base/exceptions.h"
#include "core/i18n/localization.h"
#include "core/i18n/translation_data.h"

namespace ostravix {
namespace {

struct TMessageState {
  std::mutex Lock;
  TMediaDriverMessages Messages;
  uint64_t Builds = 0;
};

TMessageState& State() {
  // A function-local static is built on first use, so every caller shares one state however early
  // it runs.
  static TMessageState state;
  return state;
}

}  // namespace

TMediaDriverMessages MediaDriverMessages() {
  std::lock_guard<std::mutex> guard(State().Lock);
  return State().Messages;
}

uint64_t MediaDriverMessagesBuildCount() {
  std::lock_guard<std::mutex> guard(State().Lock);
  return State().Builds;
}

void BuildMediaDriverMessages(TMediaDriverTextLookup Lookup) {
  // Texts are looked up outside the lock: the lookup may take the translation data's own.
  TMediaDriverMessages messages;
  size_t filled = 0;
  for (const TMediaDriverMessageSource& source : kMediaDriverMessageTable) {
    messages.at(filled++) = {source.ID, source.MsgType, Lookup(source.TextID)};
  }
  // Raising here leaves the stored texts and the build count unchanged, since the swap comes after
  // this check.
  if (filled != kMediaDriverMessageCount) throw Exception("Media driver message table items error");
  TMessageState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  state.Messages = std::move(messages);
  ++state.Builds;
}

void BuildMediaDriverMessages() { BuildMediaDriverMessages(GetLocalizedText); }

void SubscribeMediaDriverMessages() {
  // The cast picks the overload without arguments.
  LanguageUpdateNotifier().Subscribe(static_cast<void (*)()>(BuildMediaDriverMessages), true);
}

void UnsubscribeMediaDriverMessages() {
  LanguageUpdateNotifier().Unsubscribe(static_cast<void (*)()>(BuildMediaDriverMessages));
  TMessageState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  state.Messages = {};
}

}  // namespace ostravix
