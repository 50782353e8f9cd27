# Build settings that name the maker and the installed application. Their
# defaults are neutral placeholders: a build for distribution sets its own.
set(RESCASE_MAKER_HOME_PAGE "https://example.com" CACHE STRING
    "The maker's home page, opened by the credit label: a scheme and a host, no path")
set(RESCASE_MAKER_CONTACT "contact@example.com" CACHE STRING
    "How to reach the maker, shown in the window title")
if(NOT RESCASE_MAKER_HOME_PAGE MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?$")
  message(FATAL_ERROR "RESCASE_MAKER_HOME_PAGE must be a scheme and a host, such as https://example.com")
endif()
if(RESCASE_MAKER_CONTACT MATCHES "[\"\\\\]")
  message(FATAL_ERROR "RESCASE_MAKER_CONTACT must hold no quotes or backslashes")
endif()
set(RESCASE_MAKER_NAME "The rescase developers" CACHE STRING
    "Who makes rescase, as the package and the software centre name them")
set(RESCASE_MAINTAINER "rescase developers <contact@example.com>" CACHE STRING
    "The Debian package's maintainer: a name and an address in angle brackets")
set(RESCASE_APP_ID "com.example.rescase" CACHE STRING
    "Reverse-DNS id of the desktop entry, its icon and its metainfo, under the maker's domain")
if(NOT RESCASE_APP_ID MATCHES "^[a-z][a-z0-9]*(\\.[a-z][a-z0-9_]*)+$")
  message(FATAL_ERROR "RESCASE_APP_ID must be a reverse-DNS id such as com.example.rescase")
endif()
