// Conversion of node names between the pages' text (UTF-8, which the window
// toolkit takes and gives) and the records' narrow text in the code page
// CGlobleVariable::nCodePage: 1251 (Cyrillic) with the Russian resources,
// 1252 (Western European) otherwise. Any other number, such as the 0 before
// start-up has chosen, means 1252.
//
// A character the target cannot represent becomes one "?": a character
// outside the code page, a malformed or cut UTF-8 sequence (each counts as
// one character), or a byte the code page leaves undefined. The result is
// never longer in characters than the input.
#pragma once

#include <string>
#include <string_view>

std::string ConvertUtf8ToCodePage(std::string_view utf8, int codePage);
std::string ConvertCodePageToUtf8(std::string_view narrow, int codePage);
