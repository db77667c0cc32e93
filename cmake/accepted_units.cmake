# Reads devicelink/accepted_units.list and generates from it the header the
# device link compiles in, so that the link, the udev rule and the AppStream
# hardware match can never disagree.
set(zova_units_list ${PROJECT_SOURCE_DIR}/devicelink/accepted_units.list)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zova_units_list})

file(STRINGS ${zova_units_list} zova_units_lines REGEX "^[ \t]*[0-9A-Fa-f]")
set(ZOVA_UNITS "")
foreach(line IN LISTS zova_units_lines)
  string(STRIP "${line}" line)
  if(NOT line MATCHES "^([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])[ \t]+([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])$")
    message(FATAL_ERROR "${zova_units_list}: not a vendor and product pair: '${line}'")
  endif()
  string(TOUPPER "${CMAKE_MATCH_1}" vendor)
  string(TOUPPER "${CMAKE_MATCH_2}" product)
  list(APPEND ZOVA_UNITS "${vendor}:${product}")
endforeach()
list(LENGTH ZOVA_UNITS zova_units_count)
if(zova_units_count EQUAL 0)
  message(FATAL_ERROR "${zova_units_list} lists no unit")
endif()

set(zova_units_entries "")
foreach(unit IN LISTS ZOVA_UNITS)
  string(REPLACE ":" ";" pair "${unit}")
  list(GET pair 0 vendor)
  list(GET pair 1 product)
  string(APPEND zova_units_entries "    {0x${vendor}, 0x${product}},\n")
endforeach()

# The udev rule's lines: each unit's raw HID nodes tagged for the logged-in
# seat's user alone (uaccess), never opened to everyone. The Debian package
# installs them (packaging/60-zova3.rules.in); the browser page shows the same
# rule when the system would not open a unit.
set(ZOVA_UDEV_LINES "")
foreach(unit IN LISTS ZOVA_UNITS)
  string(REPLACE ":" ";" pair "${unit}")
  list(GET pair 0 vendor)
  list(GET pair 1 product)
  string(TOLOWER "${vendor}" vendor_lower)
  string(TOLOWER "${product}" product_lower)
  string(APPEND ZOVA_UDEV_LINES
         "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"${vendor_lower}\", ATTRS{idProduct}==\"${product_lower}\", TAG+=\"uaccess\"\n")
endforeach()
string(STRIP "${ZOVA_UDEV_LINES}" ZOVA_UDEV_LINES)

# Each generated header in a folder of its own, for the targets that include it
# alone: the unit table for the link's protocol, the version for the programs.
set(ZOVA_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${ZOVA_GENERATED_DIR}/units/devicelink/accepted_units.inc CONTENT
"// Generated from devicelink/accepted_units.list; edit that list instead.
inline constexpr std::array<accepted_unit, ${zova_units_count}> accepted_units{{
${zova_units_entries}}};
")

# The programs' version, for --version.
file(CONFIGURE OUTPUT ${ZOVA_GENERATED_DIR}/version/zova_version.h CONTENT
"// Generated from the project's version.
#pragma once
#define ZOVA_VERSION \"${PROJECT_VERSION}\"
")
