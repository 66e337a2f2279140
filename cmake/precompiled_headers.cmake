# Precompiled headers. Qt's, the chart library's and the test framework's headers take most of the
# compile time of the sources that read them; parsed once, they cost a fraction of that.
#
# mirelvane_precompile(TARGET SET...): TARGET's sources start with the headers of the named sets:
#   core    Qt Core's most used classes and the standard containers
#   window  the chart library, which brings all of Qt Widgets, Qt GUI and Qt Print Support
#   tests   GoogleTest
# Building such a header costs as much as several sources save, so the targets that ask for the
# same sets share one: the first of each kind (library or executable) builds it, the others reuse
# it. Their compile options and definitions must agree as far as the headers read them (the
# compiler refuses a header built otherwise, and -Winvalid-pch makes that an error).
# A source that lacks an #include still compiles when a set brings the header; scripts/test builds
# the thread-sanitizer and the fuzz configurations (the libraries without a window, and the device,
# measurement and network tests) with MIRELVANE_PCH=OFF, where it does not.
option(MIRELVANE_PCH "Precompile the headers that most sources read" ON)

set(MIRELVANE_PCH_core <QByteArray> <QObject> <QString> <QStringList> <QVector>
  <algorithm> <functional> <memory> <optional> <vector>)
set(MIRELVANE_PCH_window <qcustomplot.h>)
set(MIRELVANE_PCH_tests <gtest/gtest.h>)

function(mirelvane_precompile target)
  if(NOT MIRELVANE_PCH)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  string(JOIN _ kind ${type} core ${ARGN})
  get_property(host GLOBAL PROPERTY MIRELVANE_PCH_${kind})
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
    return()
  endif()
  set(headers ${MIRELVANE_PCH_core})
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${MIRELVANE_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  set_property(GLOBAL PROPERTY MIRELVANE_PCH_${kind} ${target})
endfunction()

if(MIRELVANE_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Without a time stamp the header is the same whichever build made it, so the compiler cache
  # can hand it to another build tree.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
