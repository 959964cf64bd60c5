# Precompiled headers, off unless asked for (-DPATIENTAPP_PCH=ON). Three
# small targets precompile the Qt and GoogleTest headers most sources include
# (`pch_core`, `pch_widgets`, `pch_tests`), and every C++ target of the
# project reuses the one whose headers it can include: the Qt modules it
# links, directly or through the public links of the libraries it links, and
# the test headers where it links GoogleTest. Nothing to do in a folder's
# CMakeLists: a target added anywhere is found here. A module (loaded at run
# time, built with other options) compiles without.
#
# Why off: each precompiled header is 150-200 MB, and every compilation maps
# and relocates all of it (about 40,000 page faults) before reading its
# source. One compilation alone is quicker with it, but eight at once spend
# their time in the kernel and in memory traffic: on the 8-core machine a
# fresh build took 9.3 minutes without them and 14.4 with them.

option(PATIENTAPP_PCH "Precompile the Qt and GoogleTest headers most sources include" OFF)

set(_PCH_CORE <algorithm> <functional> <memory> <optional> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QHash> <QList> <QMap> <QObject> <QPointer>
    <QRegularExpression> <QSet> <QString> <QStringList> <QThread> <QTimer> <QUrl> <QVariant>)
set(_PCH_WIDGETS ${_PCH_CORE} <QApplication> <QColor> <QFont> <QImage> <QMouseEvent> <QPainter> <QWidget>)
set(_PCH_TESTS ${_PCH_WIDGETS} <gtest/gtest.h> <gmock/gmock.h>)

# What `name` brings along to the targets that link it: its public links,
# followed through the project's libraries and Qt's own.
function(_pch_reach name out)
  set(seen "")
  set(todo ${name})
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        list(APPEND todo ${aliased})
      endif()
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
      if(links)
        list(APPEND todo ${links})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_pch_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _pch_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

if(PATIENTAPP_PCH)
  _pch_targets(${PROJECT_SOURCE_DIR} all_targets)

  set(_pch_source ${PROJECT_BINARY_DIR}/pch/empty.cpp)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/pch)
  file(CONFIGURE OUTPUT ${_pch_source} CONTENT "// The precompiled headers' own target compiles nothing else.\n")
  add_library(pch_core STATIC ${_pch_source})
  target_link_libraries(pch_core PRIVATE Qt6::Core)
  target_precompile_headers(pch_core PRIVATE ${_PCH_CORE})
  add_library(pch_widgets STATIC ${_pch_source})
  target_link_libraries(pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(pch_widgets PRIVATE ${_PCH_WIDGETS})
  add_library(pch_tests STATIC ${_pch_source})
  target_link_libraries(pch_tests PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
  target_precompile_headers(pch_tests PRIVATE ${_PCH_TESTS})
  foreach(donor pch_core pch_widgets pch_tests)
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
  endforeach()

  foreach(target ${all_targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    set(reach "")
    foreach(link ${links})
      _pch_reach(${link} r)
      list(APPEND reach ${r})
    endforeach()
    if("GTest::gtest" IN_LIST reach AND "GTest::gmock" IN_LIST reach AND "Qt6::Widgets" IN_LIST reach)
      target_precompile_headers(${target} REUSE_FROM pch_tests)
    elseif("Qt6::Widgets" IN_LIST reach)
      target_precompile_headers(${target} REUSE_FROM pch_widgets)
    elseif("Qt6::Core" IN_LIST reach)
      target_precompile_headers(${target} REUSE_FROM pch_core)
    endif()
  endforeach()
endif()
