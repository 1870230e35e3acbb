// The page itself (assets/page.html, its script and style inline), compiled into the program by
// embed_asset.cmake: nothing is fetched from anywhere when it opens.
#pragma once

#include <cstddef>

namespace ecfsim::web {

extern const char kPageHtml[];
extern const size_t kPageHtmlSize;

}  // namespace ecfsim::web
