#pragma once
#include <string>

namespace quillon::net {

// Letters, digits and ! $ ' ( ) * - . @ _ stay; a blank becomes '+'; every
// other byte becomes '%' and two upper-case hex digits. A zero byte ends the
// input.
std::string UrlEncode(const std::string& bytes);

}  // namespace quillon::net
