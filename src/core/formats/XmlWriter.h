#pragma once
// Writes an XML document as it goes, for exports of millions of elements:
// no tree of the document is built; the text collects in one buffer of
// about 1 MB that goes to the sink whenever it fills.
//
// The layout is that of an indenting tree writer: every element starts a
// line of its own, indented by its depth; an element with text keeps the
// text and its end tag on that line (text that holds line feeds runs on
// over them); an element without content is written "<name />". The
// document ends with a line end.
//
//   CXmlWriter xml(sink, "\t", "\n");
//   xml.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
//   xml.Start("kml");
//   xml.Attribute("xmlns", "http://earth.google.com/kml/2.1");
//   xml.Element("name", project.titel);
//   xml.End();
//   xml.Finish();
//
// Texts and attribute values are code page 1252, as the core keeps them,
// and are written as UTF-8. In texts "&", "<" and ">" become entity
// references, in attribute values "&", "<" and '"', and tab, line feed and
// carriage return character references. A text ends at a NUL byte. Control
// bytes that XML 1.0 does not allow in a document (0x01-0x1F other than
// tab, line feed and carriage return) are dropped: a strict parser refuses
// even their character references. A line feed in a text is written as the
// document's line end.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FormatIo.h"

namespace kuvo {

class CXmlWriter {
public:
    // `indent` once per level of depth; `lineEnd` "\n" or "\r\n".
    CXmlWriter(IByteSink& sink, std::string_view indent, std::string_view lineEnd);
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Bytes as they are, such as a declaration with its own line end.
    void Raw(std::string_view bytes);
    // A declaration or processing instruction; the root element follows on
    // the next line.
    void Declaration(std::string_view text);

    // The start tag of an element, open for attributes until content follows.
    void Start(std::string_view name);
    void Attribute(std::string_view name, std::string_view cp1252);
    // "%.<precision>lf".
    void AttributeFixed(std::string_view name, double value, int precision);
    // Content of the element started last.
    void Text(std::string_view cp1252);
    void TextFixed(double value, int precision);
    void TextInt(long long value);
    // The end tag of the element started last.
    void End();
    // Ends the open elements down to `depth` (0: all).
    void EndTo(std::size_t depth);
    std::size_t Depth() const { return open_.size(); }

    // An element holding only this text.
    void Element(std::string_view name, std::string_view cp1252) {
        Start(name);
        Text(cp1252);
        End();
    }
    void ElementFixed(std::string_view name, double value, int precision) {
        Start(name);
        TextFixed(value, precision);
        End();
    }
    void ElementInt(std::string_view name, long long value) {
        Start(name);
        TextInt(value);
        End();
    }

    // Ends what is open, writes the last line end and hands the rest of the
    // buffer to the sink.
    void Finish();

private:
    enum Context { kInText, kInAttribute };
    void Content();
    void NewLine(std::size_t depth);
    void Escaped(std::string_view cp1252, Context context);
    void AppendFixed(double value, int precision);
    void FlushIfFull() {
        if (buffer_.size() >= kBlock) Flush();
    }
    void Flush();

    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    IByteSink& sink_;
    std::string indent_, lineEnd_;
    std::string newLines_;  // the line end and indentation, as deep as needed so far
    std::string buffer_;
    std::vector<std::string_view> open_;  // names of the open elements; the callers' literals
    bool startTagOpen_ = false;           // "<name" written, its ">" not yet
    bool lineBreak_ = false;              // the next tag starts a new line; not right after text
};

}  // namespace kuvo
