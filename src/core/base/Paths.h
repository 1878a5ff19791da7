#pragma once
// The parts of a file path as the program names them ("/" separated).
#include <string>
#include <string_view>

namespace kuvo {

// The folder with its final "/"; "" for a bare name.
inline std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The file's name without folder and extension.
inline std::string StemOf(std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    return std::string(name.substr(0, name.find_last_of('.')));
}

// The extension as written, without the dot; "" when there is none.
inline std::string ExtensionAsWritten(std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

}  // namespace kuvo
