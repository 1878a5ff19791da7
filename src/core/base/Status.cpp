/*
 * Keeps one process-wide status sink in a function-local static and passes each status text to it;
 * texts shown while no sink is set are dropped.
 */
#include "base/Status.h"

#include <utility>

namespace kuvo {
namespace {
StatusSink& Sink() {
    static StatusSink sink;
    return sink;
}
}  // namespace

void SetStatusSink(StatusSink sink) { Sink() = std::move(sink); }

void ShowStatus(const std::string& text) {
    if (auto& s = Sink()) s(text);
}

}  // namespace kuvo
