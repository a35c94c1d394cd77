# Run by `cmake --install`: writes the systemd unit with the program folder of the prefix
# being installed to (the unit names /opt/ostravix, the default prefix).
file(READ "${OSTRAVIX_UNIT_SOURCE}" unit)
string(REPLACE "/opt/ostravix" "${CMAKE_INSTALL_PREFIX}" unit "${unit}")
set(unit_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
message(STATUS "Installing: ${unit_dir}/ostravix.service")
file(MAKE_DIRECTORY "${unit_dir}")
file(WRITE "${unit_dir}/ostravix.service" "${unit}")
