/*
 * Builds the server's network interface in one function, so every start of listening gets a fresh
 * instance with the given options.
 */
#include "server/service/network_interface_factory.h"

namespace ostravix {

std::unique_ptr<TOstravixNetworkInterface> CreateOstravixNetworkInterface(TOstravix* Server,
                                                                          const TOstravixNetworkInterfaceOptions& Options) {
  return std::make_unique<TOstravixNetworkInterface>(Server, Options);
}

}  // namespace ostravix
