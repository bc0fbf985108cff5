/*
 * Resolves a reference against a base address with libcurl's URL parser, and strips the user
 * information of an address from text. The stripping does not use the parser: it cuts the user
 * information out of the address as written, then erases each occurrence from the text.
 */
#include "update/address.hpp"

#include <curl/curl.h>

#include <memory>

namespace kavra::update {

namespace {

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;

std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) return {};
  // libcurl allocated the string, so it is copied and then released with curl_free.
  std::string copy(text);
  curl_free(text);
  return copy;
}

// The "user[:password]" part as written in the address, without the "@".
std::string userinfo_of(std::string_view address) {
  const std::size_t scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return {};
  std::string_view rest = address.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const std::size_t at = rest.rfind('@');
  if (at == std::string_view::npos) return {};
  return std::string(rest.substr(0, at));
}

}  // namespace

std::expected<std::string, std::string> resolve_address(std::string_view base, std::string_view reference) {
  Url url(curl_url());
  if (!url) return std::unexpected(std::string("out of memory"));
  const std::string base_text(base);
  CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, base_text.c_str(), 0);
  if (rc != CURLUE_OK) return std::unexpected(address_for_display(base) + ": " + curl_url_strerror(rc));
  const std::string reference_text(reference);
  // libcurl resolves a URL set on a handle that already holds one against it, so the base must go
  // in first.
  rc = curl_url_set(url.get(), CURLUPART_URL, reference_text.c_str(), 0);
  if (rc != CURLUE_OK) return std::unexpected(reference_text + ": " + curl_url_strerror(rc));
  return part(url.get(), CURLUPART_URL);
}

std::string address_for_display(std::string_view address) { return without_userinfo(std::string(address), address); }

std::string without_userinfo(std::string text, std::string_view address) {
  const std::string userinfo = userinfo_of(address);
  if (userinfo.empty()) return text;
  const std::string needle = userinfo + "@";
  // The search resumes where the text was erased, since what followed has moved there.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at)) {
    text.erase(at, needle.size());
  }
  return text;
}

}  // namespace kavra::update
