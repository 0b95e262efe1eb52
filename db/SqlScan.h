#pragma once
// Internal: the lexical rules that the parameter parser and the script splitter share.
#include <cstddef>
#include <string>

namespace db::detail {

// If sql[i] opens a '…' literal, a "…" identifier, a -- comment or a /* */
// comment, the index just after it (the end of the text when it is not closed);
// otherwise i.
std::size_t skipNonCode(const std::string &sql, std::size_t i);

std::string upper(std::string s);        // ASCII
std::string trim(const std::string &s);  // blanks (isspace) off both ends

}  // namespace db::detail
