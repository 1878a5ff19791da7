/*
 * Keeps points as fixed-size numeric records plus one shared text arena for names and codes. Pack
 * writes each name and code into the arena as two length bytes followed by the two texts, and
 * stores that offset in the record. Erasing or replacing a point leaves dead bytes behind, which
 * Forget counts in garbage_. Compact rewrites the arena with only the live texts and updates every
 * offset. The views returned by Name and Code point into the arena, so any change to it can
 * invalidate them.
 */
#include "model/PointStore.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kuvo {

namespace {

// Clamps instead of wrapping. For example, a type of 40000 is stored in int16 as 32767.
template <class T>
T Saturate(long long v) {
    return static_cast<T>(std::clamp<long long>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Replaced texts are left in the arena until they are half of it; below this
// size they are never worth a pass.
constexpr std::size_t kCompactAbove = 1 << 20;

}  // namespace

// Copies only the numbers. Type, mode and solution are saturated to the narrower record fields.
PointRecord NumbersOf(const oPunkt& p) {
    PointRecord r;
    r.x = p.x;
    r.y = p.y;
    r.time = p.time;
    r.height = p.height;
    r.dop = p.dop;
    r.ref = p.ref;
    r.epochs = p.epochs;
    r.type = Saturate<std::int16_t>(p.type);
    r.sats = p.sats;
    r.mode = Saturate<std::int16_t>(p.mode);
    r.extra = p.extra;
    r.solution = Saturate<std::int8_t>(p.solution);
    return r;
}

PointRecord PointStore::Pack(const oPunkt& p) {
    PointRecord r = NumbersOf(p);
    const std::string_view name = p.name.view(), code = p.code.view();
    if (name.empty() && code.empty()) return r;
    // need covers the two length bytes plus both texts. The check keeps every offset below
    // kNoText, which marks a record without text. On the first failure the arena is compacted once
    // and checked again before throwing.
    const std::size_t need = 2 + name.size() + code.size();
    if (text_.size() >= PointRecord::kNoText - need) {
        Compact();
        if (text_.size() >= PointRecord::kNoText - need) throw std::length_error("Punktnamen: mehr als 4 GB");
    }
    // The offset is taken before appending, so it points at the name's length byte.
    r.text = static_cast<std::uint32_t>(text_.size());
    text_.push_back(static_cast<char>(name.size()));
    text_.push_back(static_cast<char>(code.size()));
    text_.append(name);
    text_.append(code);
    return r;
}

std::size_t PointStore::TextBytes(const PointRecord& r) const {
    if (r.text == PointRecord::kNoText) return 0;
    // The lengths are read as unsigned char, so lengths from 128 to 255 do not turn negative.
    const auto* at = reinterpret_cast<const unsigned char*>(text_.data()) + r.text;
    // For example, name "A1" with code "X" takes 2 + 2 + 1 = 5 bytes.
    return 2u + at[0] + at[1];
}

oPunkt PointStore::operator[](std::size_t i) const {
    const PointRecord& r = records_[i];
    oPunkt p;
    p.x = r.x;
    p.y = r.y;
    p.time = r.time;
    p.height = r.height;
    p.dop = r.dop;
    p.ref = r.ref;
    p.epochs = r.epochs;
    p.type = r.type;
    p.sats = r.sats;
    p.mode = r.mode;
    p.extra = r.extra;
    p.solution = r.solution;
    p.name = Name(i);
    p.code = Code(i);
    return p;
}

std::string_view PointStore::Name(std::size_t i) const {
    const PointRecord& r = records_[i];
    if (r.text == PointRecord::kNoText) return {};
    const auto* at = reinterpret_cast<const unsigned char*>(text_.data()) + r.text;
    // The name begins after the two length bytes.
    return std::string_view(text_.data() + r.text + 2, at[0]);
}

std::string_view PointStore::Code(std::size_t i) const {
    const PointRecord& r = records_[i];
    if (r.text == PointRecord::kNoText) return {};
    const auto* at = reinterpret_cast<const unsigned char*>(text_.data()) + r.text;
    // The code follows directly after the name.
    return std::string_view(text_.data() + r.text + 2 + at[0], at[1]);
}

void PointStore::push_back(const oPunkt& p) { records_.push_back(Pack(p)); }

void PointStore::insert(std::size_t at, const oPunkt& p) {
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), Pack(p));
}

void PointStore::erase(std::size_t at) {
    Forget(records_[at]);
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at));
    CompactIfWasteful();
}

void PointStore::EraseMarked(const std::vector<char>& remove, std::size_t n) {
    n = std::min({n, remove.size(), records_.size()});
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (i < n && remove[i]) {
            Forget(records_[i]);
            continue;
        }
        // Shifts the kept records down in place, keeping their order. Only the first n flags are
        // honoured, and every record beyond n is kept.
        if (kept != i) records_[kept] = records_[i];
        ++kept;
    }
    records_.resize(kept);
    CompactIfWasteful();
}

void PointStore::truncate(std::size_t n) {
    if (n >= records_.size()) return;
    for (std::size_t i = n; i < records_.size(); ++i) Forget(records_[i]);
    records_.resize(n);
    CompactIfWasteful();
}

void PointStore::clear() {
    records_.clear();
    text_.clear();
    garbage_ = 0;
}

void PointStore::shrink_to_fit() {
    Compact();
    records_.shrink_to_fit();
    text_.shrink_to_fit();
}

void PointStore::Set(std::size_t i, const oPunkt& p) {
    PointRecord& r = records_[i];
    const std::string_view name = p.name.view(), code = p.code.view();
    // Texts that did not change keep their place, so a pass that edits only
    // numbers leaves the arena alone.
    if (name == Name(i) && code == Code(i)) {
        // The old offset is kept because the texts at it are still correct.
        const std::uint32_t text = r.text;
        r = NumbersOf(p);
        r.text = text;
        return;
    }
    // The old text is counted as garbage before the new text is appended.
    Forget(r);
    r = Pack(p);
    CompactIfWasteful();
}

void PointStore::CompactIfWasteful() {
    // Both limits must be passed. For example, 1.5 MiB of dead bytes in a 2 MiB arena triggers a
    // compaction, but in a 4 MiB arena it does not.
    if (garbage_ > kCompactAbove && garbage_ > text_.size() / 2) Compact();
}

void PointStore::Compact() {
    if (garbage_ == 0) return;
    std::string kept;
    kept.reserve(text_.size() - std::min(garbage_, text_.size()));
    // Live texts are copied in record order, so offsets afterwards rise with the record index.
    for (PointRecord& r : records_) {
        const std::size_t n = TextBytes(r);
        if (n == 0) continue;
        const std::uint32_t at = static_cast<std::uint32_t>(kept.size());
        kept.append(text_, r.text, n);
        r.text = at;
    }
    text_ = std::move(kept);
    garbage_ = 0;
}

std::size_t PointStore::Bytes() const {
    // Counts allocated capacity, not the bytes in use.
    return sizeof(*this) + records_.capacity() * sizeof(PointRecord) + text_.capacity();
}

}  // namespace kuvo
