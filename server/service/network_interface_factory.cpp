#include "server/service/network_interface_factory.h"

namespace ostravix {

std::unique_ptr<TCustomQuorvaneProtocolServer> CreateOstravixNetworkInterface() {
  return std::make_unique<TCustomQuorvaneProtocolServer>();
}

}  // namespace ostravix
