// Shared parts of the service interfaces.
#include "platform/services.hpp"

#include <utility>

namespace dl {

// Fisher-Yates with the service's own draws, so scripted draws decide the order too.
std::vector<int> Random::shuffled(std::vector<int> list) {
  for (int i = static_cast<int>(list.size()) - 1; i > 0; --i) {
    int j = range(0, i);
    std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
  }
  return list;
}

}  // namespace dl
