# add_tool(name sources...): one command-line tool of the suite, in the folder that calls it.
# Its logic is the static library name_core (the sources given: every one but main.cpp, so
# that the tests link it), on top of platform; the program `name` is main.cpp linked with it,
# installed in bin. The folder's tests/ are added when tests are built.
function(add_tool name)
  add_library(${name}_core STATIC ${ARGN})
  target_link_libraries(${name}_core PUBLIC platform)
  target_include_directories(${name}_core PUBLIC ${PROJECT_SOURCE_DIR})

  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)
  install(TARGETS ${name} RUNTIME DESTINATION bin)

  if(BUILD_TESTS)
    add_subdirectory(tests)
  endif()
endfunction()
