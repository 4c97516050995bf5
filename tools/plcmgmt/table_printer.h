// Plain-text tables: columns as wide as their widest cell, two blanks apart,
// no trailing blanks (so that scripts can split lines on runs of blanks).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace plccli {

using TableRow = std::vector<std::string>;

void PrintTable(std::ostream& out, const TableRow& headings, const std::vector<TableRow>& rows);

// "Label:  value" lines with the values in one column.
void PrintFields(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace plccli
