#include "session/store.h"

namespace mordavel {

Store::Read Store::readPrefix(Item item, std::size_t length) {
  Read out = read(item, ~std::size_t{0});
  if (out.outcome != Read::Outcome::Read) return out;
  if (out.bytes.size() < length) {
    out = Read{};
    out.outcome = Read::Outcome::Refused;
    out.why = "it is shorter than it should be";
    return out;
  }
  out.bytes.resize(length);
  return out;
}

}  // namespace mordavel
