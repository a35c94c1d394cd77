// ostravix: the analytics server, in the foreground.
#include "server/daemon/service_module.h"

int main(int argc, char** argv) { return ostravix::RunDaemon(argc, argv); }
