#include "model/Snapshot.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kuvo {

namespace {

// A point is its numbers as they lie in memory, then code and name, each
// as one length byte and its characters.
constexpr std::size_t kNumbers = offsetof(oPunkt, x);
constexpr std::size_t kNumbersSize = sizeof(oPunkt) - kNumbers;
static_assert(kCodeLength < 256 && kNameLength < 256);

void PutText(std::vector<unsigned char>& out, std::string_view text) {
    out.push_back(static_cast<unsigned char>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

std::string_view GetText(const unsigned char*& at) {
    const std::size_t n = *at++;
    const std::string_view text(reinterpret_cast<const char*>(at), n);
    at += n;
    return text;
}

}  // namespace

void CProjectSnapshot::Take(const CFlaeche& project) {
    header_.CopyHeader(project);
    packed_.clear();
    std::size_t size = 0;
    for (const oPunkt& p : project.points) size += kNumbersSize + 2 + p.code.size() + p.name.size();
    packed_.reserve(size);
    for (const oPunkt& p : project.points) {
        const auto* numbers = reinterpret_cast<const unsigned char*>(&p) + kNumbers;
        packed_.insert(packed_.end(), numbers, numbers + kNumbersSize);
        PutText(packed_, p.code.view());
        PutText(packed_, p.name.view());
    }
    count_ = static_cast<int>(project.points.size());
}

std::size_t CProjectSnapshot::Bytes() const {
    return sizeof(*this) + packed_.capacity() + header_.titel.capacity() + header_.areaName.capacity();
}

void CProjectSnapshot::RestoreInto(CFlaeche& project) const {
    project.CopyHeader(header_);
    project.points.reserve(static_cast<std::size_t>(count_));
    const unsigned char* at = packed_.data();
    oPunkt p;
    for (int i = 0; i < count_; ++i) {
        std::memcpy(reinterpret_cast<unsigned char*>(&p) + kNumbers, at, kNumbersSize);
        at += kNumbersSize;
        p.code = GetText(at);
        p.name = GetText(at);
        project.AddPoint(p);
    }
    project.SelectArea(0);
}

void CProjectSnapshot::Clear() {
    header_.Reset();
    packed_.clear();
    packed_.shrink_to_fit();
    count_ = 0;
}

CFlaeche CProjectSnapshot::Unpacked() const {
    CFlaeche f;
    RestoreInto(f);
    return f;
}

}  // namespace kuvo
