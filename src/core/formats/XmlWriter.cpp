/*
 * Streams XML text into one buffer that goes to the sink whenever it reaches kBlock bytes,
 * escaping code page 1252 input through lookup tables built once. Start writes "<name" and leaves
 * the tag open so Attribute calls can follow; the next Text, Start or End closes it, and End
 * writes " />" when nothing came in between. open_ holds the names of the open elements, and its
 * size is the indentation depth. lineBreak_ decides whether the next tag starts a new line, so an
 * end tag that follows text stays on the text's line. Finish must come last to close what is open
 * and hand over the rest.
 */
#include "formats/XmlWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/CodePage.h"

namespace kuvo {
namespace {

// What one code page 1252 byte becomes in a text or an attribute value.
struct oPiece {
    // Seven bytes hold the longest replacement, "&quot;" with six; UTF-8 of a code page 1252 byte
    // takes at most three.
    char bytes[7];
    unsigned char size;
};

// kPlain bytes are copied in runs, kReplaced bytes become their piece (which may be empty),
// kLineFeed becomes the writer's line end, and kEnd stops the text.
enum ByteKind : unsigned char { kPlain, kReplaced, kLineFeed, kEnd };

// Indexed by context and byte: context 0 is for texts and 1 for attribute values, matching kInText
// and kInAttribute.
struct oEscapes {
    ByteKind kind[2][256];
    oPiece piece[2][256];
};

// No terminator is stored; size alone says how many bytes of the piece are used.
void Set(oPiece& p, std::string_view s) {
    std::memcpy(p.bytes, s.data(), s.size());
    p.size = static_cast<unsigned char>(s.size());
}

oEscapes MakeEscapes() {
    oEscapes e{};
    for (int context = 0; context < 2; ++context) {
        const bool attribute = context == 1;
        for (int b = 0; b < 256; ++b) {
            ByteKind& kind = e.kind[context][b];
            oPiece& piece = e.piece[context][b];
            piece.size = 0;
            // NUL ends the text in both contexts.
            if (b == 0) {
                kind = kEnd;
            } else if (b >= 0x80) {
                // UTF-8 of the byte's character.
                const char32_t cp = Cp1252CodePoint(static_cast<unsigned char>(b));
                char utf8[3];
                std::size_t n;
                // Code points below 0x800 take two UTF-8 bytes, all others three; e.g. 0xE4
                // (U+00E4) gives 0xC3 0xA4.
                if (cp < 0x800) {
                    utf8[0] = static_cast<char>(0xC0 | (cp >> 6));
                    utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
                    n = 2;
                } else {
                    utf8[0] = static_cast<char>(0xE0 | (cp >> 12));
                    utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
                    n = 3;
                }
                kind = kReplaced;
                Set(piece, std::string_view(utf8, n));
            } else if (b == '&') {
                kind = kReplaced, Set(piece, "&amp;");
            } else if (b == '<') {
                kind = kReplaced, Set(piece, "&lt;");
            } else if (b == '>' && !attribute) {
                kind = kReplaced, Set(piece, "&gt;");
            } else if (b == '"' && attribute) {
                kind = kReplaced, Set(piece, "&quot;");
            } else if (b == '\t' || b == '\n' || b == '\r') {
                // A parser would turn these into blanks inside an attribute value, so there they
                // become character references; in texts a tab or carriage return is copied and a
                // line feed becomes the line end.
                if (attribute)
                    kind = kReplaced, Set(piece, b == '\t' ? "&#09;" : b == '\n' ? "&#10;" : "&#13;");
                else
                    kind = b == '\n' ? kLineFeed : kPlain;
            } else if (b < 0x20) {
                kind = kReplaced;  // dropped: not even as a reference allowed in XML 1.0
            } else {
                kind = kPlain;
            }
        }
    }
    return e;
}

// Built on first use; C++ runs the initialization of a function-local static only once, even with
// several threads.
const oEscapes& Escapes() {
    static const oEscapes escapes = MakeEscapes();
    return escapes;
}

}  // namespace

CXmlWriter::CXmlWriter(IByteSink& sink, std::string_view indent, std::string_view lineEnd)
    : sink_(sink), indent_(indent), lineEnd_(lineEnd) {
    // The room beyond kBlock takes the append that crosses the limit before the flush; newLines_
    // starts as the bare line end, which is depth 0.
    buffer_.reserve(kBlock + 4096);
    newLines_ = lineEnd_;
}

void CXmlWriter::Raw(std::string_view bytes) {
    buffer_ += bytes;
    FlushIfFull();
}

// Does not flush; setting lineBreak_ puts the root element's start tag on a new line.
void CXmlWriter::Declaration(std::string_view text) {
    buffer_ += text;
    lineBreak_ = true;
}

// Writes nothing while lineBreak_ is false: at the start of the document and right after text.
void CXmlWriter::NewLine(std::size_t depth) {
    if (!lineBreak_) return;
    // A line end and the indentation of every depth met so far, kept as one
    // text: one append per tag.
    const std::size_t size = lineEnd_.size() + depth * indent_.size();
    while (newLines_.size() < size) newLines_ += indent_;
    // With indent "\t", line end "\n" and depth 2, size is 3, newLines_ grows to "\n\t\t" and all
    // of it is appended.
    buffer_.append(newLines_, 0, size);
}

// A parent's start tag that is still open gets its ">" first, since the new element is its
// content; the new tag is indented by the number of elements already open.
void CXmlWriter::Start(std::string_view name) {
    if (startTagOpen_) buffer_ += '>';
    NewLine(open_.size());
    buffer_ += '<';
    buffer_ += name;
    // Only the view is kept, so the characters of the name must outlive the element.
    open_.push_back(name);
    startTagOpen_ = true;
    lineBreak_ = true;
}

// Appends into the open start tag, so it belongs between Start and the first content.
void CXmlWriter::Attribute(std::string_view name, std::string_view cp1252) {
    buffer_ += ' ';
    buffer_ += name;
    buffer_ += "=\"";
    Escaped(cp1252, kInAttribute);
    buffer_ += '"';
}

void CXmlWriter::AttributeFixed(std::string_view name, double value, int precision) {
    buffer_ += ' ';
    buffer_ += name;
    buffer_ += "=\"";
    AppendFixed(value, precision);
    buffer_ += '"';
}

void CXmlWriter::Content() {
    if (startTagOpen_) {
        buffer_ += '>';
        startTagOpen_ = false;
    }
    // The end tag follows the text on its line.
    lineBreak_ = false;
}

void CXmlWriter::Text(std::string_view cp1252) {
    Content();
    Escaped(cp1252, kInText);
    FlushIfFull();
}

void CXmlWriter::TextFixed(double value, int precision) {
    Content();
    AppendFixed(value, precision);
    FlushIfFull();
}

void CXmlWriter::TextInt(long long value) {
    Content();
    char text[24];
    const auto res = std::to_chars(text, text + sizeof text, value);
    buffer_.append(text, static_cast<std::size_t>(res.ptr - text));
}

// Does nothing when no element is open. An element without content closes as "<name />"; otherwise
// the end tag goes on a new line at the parent's depth, unless text came last: Element("name",
// "x") gives "<name>x</name>".
void CXmlWriter::End() {
    if (open_.empty()) return;
    const std::string_view name = open_.back();
    open_.pop_back();
    if (startTagOpen_) {
        buffer_ += " />";
        startTagOpen_ = false;
    } else {
        NewLine(open_.size());
        buffer_ += "</";
        buffer_ += name;
        buffer_ += '>';
    }
    lineBreak_ = true;
    FlushIfFull();
}

void CXmlWriter::EndTo(std::size_t depth) {
    while (open_.size() > depth) End();
}

// Once EndTo(0) has closed an element, lineBreak_ is true and the document gets its closing line
// end; an empty writer without a declaration writes none.
void CXmlWriter::Finish() {
    EndTo(0);
    if (lineBreak_) buffer_ += lineEnd_;
    lineBreak_ = false;
    Flush();
}

void CXmlWriter::Flush() {
    if (!buffer_.empty()) sink_.Write(buffer_);
    buffer_.clear();
}

// Scans runs of kPlain bytes and appends each run in one call, looking up only the byte that ends
// a run; "a<b" in a text gives "a", "&lt;", "b". A NUL returns at once and drops the rest of the
// view.
void CXmlWriter::Escaped(std::string_view cp1252, Context context) {
    const oEscapes& e = Escapes();
    const ByteKind* kind = e.kind[context];
    const char* p = cp1252.data();
    const char* const end = p + cp1252.size();
    while (p < end) {
        const char* run = p;
        while (p < end && kind[static_cast<unsigned char>(*p)] == kPlain) ++p;
        buffer_.append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        const auto b = static_cast<unsigned char>(*p++);
        switch (kind[b]) {
            case kEnd:
                return;
            case kLineFeed:
                buffer_ += lineEnd_;
                break;
            default:
                buffer_.append(e.piece[context][b].bytes, e.piece[context][b].size);
        }
    }
}

// Finite values go through to_chars in fixed notation with precision decimals, e.g. 12.5 at
// precision 3 gives "12.500"; NaN and infinities go through snprintf.
void CXmlWriter::AppendFixed(double value, int precision) {
    // The largest double in fixed notation has 309 digits.
    char text[400];
    std::size_t n;
    if (std::isfinite(value)) {
        // The digits of printf's "%.*f" ("C" locale), without its cost.
        const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
        n = static_cast<std::size_t>(res.ptr - text);
    } else {
        n = static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.*f", precision, value));
    }
    buffer_.append(text, n);
}

}  // namespace kuvo
