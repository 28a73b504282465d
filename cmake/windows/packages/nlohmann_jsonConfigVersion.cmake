# The version of the headers themselves, as Debian's configuration gives it.
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
