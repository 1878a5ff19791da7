#pragma once
// The points of a project as they are kept: a record of numbers per point
// and every name and code in one shared text arena. A million recorded points
// take 56 MB instead of the 160 MB of whole oPunkt values.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "model/Punkt.h"

namespace kuvo {

// One stored point: oPunkt's numbers, the small ones at the width their
// values need (wider values saturate; every file format stores them in a
// byte or two), and where its texts lie in the arena.
struct PointRecord {
    double x = 0;
    double y = 0;
    double time = 0;
    float height = 0;
    float dop = 0;
    std::int32_t ref = -1;
    // Where the texts lie in the arena: a length byte each for name and code,
    // then their characters; kNoText for a point with neither.
    std::uint32_t text = kNoText;
    std::int32_t epochs = 0;
    std::int32_t sats = 0;
    std::int16_t type = 0;
    std::int16_t mode = 0;
    std::uint16_t extra = 0;
    std::int8_t solution = 0;

    static constexpr std::uint32_t kNoText = 0xFFFFFFFF;

    bool HasHeight() const { return height > kNoHeight; }
};
static_assert(sizeof(PointRecord) == 56, "a point record is meant to stay small");
static_assert(kNameLength < 256 && kCodeLength < 256, "text lengths are kept in a byte");

class PointStore {
public:
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    // The whole point, its texts included.
    oPunkt operator[](std::size_t i) const;
    oPunkt back() const { return (*this)[records_.size() - 1]; }
    // The numbers alone, for passes over many points.
    const PointRecord& Record(std::size_t i) const { return records_[i]; }
    const PointRecord* Records() const { return records_.data(); }
    std::string_view Name(std::size_t i) const;
    std::string_view Code(std::size_t i) const;

    void reserve(std::size_t n) { records_.reserve(n); }
    std::size_t capacity() const { return records_.capacity(); }
    void push_back(const oPunkt& p);
    void insert(std::size_t at, const oPunkt& p);
    void erase(std::size_t at);
    // Keeps the first n points.
    void truncate(std::size_t n);
    void clear();
    void shrink_to_fit();
    void Set(std::size_t i, const oPunkt& p);
    // Writes the numbers of a record back; its texts stay where they are.
    PointRecord& MutableRecord(std::size_t i) { return records_[i]; }
    // Removes, in one pass, the first n points whose entry in `remove` is set.
    void EraseMarked(const std::vector<char>& remove, std::size_t n);
    // The arena without the texts of replaced or removed points.
    void Compact();
    // The memory the points hold.
    std::size_t Bytes() const;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = oPunkt;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = oPunkt;
        const_iterator() = default;
        const_iterator(const PointStore* s, std::size_t i) : s_(s), i_(i) {}
        oPunkt operator*() const { return (*s_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator t = *this;
            ++i_;
            return t;
        }
        const_iterator& operator--() {
            --i_;
            return *this;
        }
        const_iterator& operator+=(difference_type n) {
            i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
            return *this;
        }
        const_iterator operator+(difference_type n) const {
            const_iterator t = *this;
            return t += n;
        }
        difference_type operator-(const const_iterator& o) const {
            return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_);
        }
        oPunkt operator[](difference_type n) const { return *(*this + n); }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
        bool operator<(const const_iterator& o) const { return i_ < o.i_; }

    private:
        const PointStore* s_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, records_.size()); }

private:
    PointRecord Pack(const oPunkt& p);
    void Forget(const PointRecord& r) { garbage_ += TextBytes(r); }
    std::size_t TextBytes(const PointRecord& r) const;
    void CompactIfWasteful();

    std::vector<PointRecord> records_;
    std::string text_;
    std::size_t garbage_ = 0;  // arena bytes no record points at
};

// The numbers of a point in its stored widths, without its texts.
PointRecord NumbersOf(const oPunkt& p);

}  // namespace kuvo
