/*
 * Looks up a site command's address in a switch over string literals, so the pointer stays valid
 * for the whole run and is not freed.
 */
#include "app/window/web_links.h"

#include "app/window/window_messages.h"

const char* WebLinkAddress(uint32_t id) {
  switch (id) {
    case command::kMakerSite: return "https://www.example.com/ostrelan/";
    case command::kProductPage: return "https://www.example.com/ostrelan/marrowen/";
    case command::kAppendPage: return "https://www.example.com/ostrelan/marrowen/append/";
    case command::kDownloadShop: return "https://www.example.com/ostrelan/marrowen/download/";
    case command::kShopS: return "https://www.example.com/shop/s/";
    case command::kShopB: return "https://www.example.com/shop/b/";
    case command::kShop1: return "https://www.example.com/shop/1/";
    case command::kShop2: return "https://www.example.com/shop/2/";
    // LinkTarget turns this null into an empty string, and HandleCommand then treats the id as an
    // ordinary command.
    default: return nullptr;
  }
}
