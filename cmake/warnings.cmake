# Warnings for every target of ours, none for the libraries we use.
add_library(rescase_warnings INTERFACE)
if(MSVC)
  target_compile_options(rescase_warnings INTERFACE /W4 /utf-8)
else()
  target_compile_options(rescase_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()
