# The tests of the Windows build: the unit and integration tests, a file's Windows form (win/ beside
# it, same name) in its place, and the tests that compare the Windows program with the Linux one.

# Files of tests that exercise what only the Linux build has, and why.
set(vellora_linux_only_tests
    # the x11 and wayland drivers and what they share
    "/x11/"
    "/wayland/"
    "/platform/common/"
    "/platform/support/Xvfb.cpp$"
    # POSIX signals, process groups and shell scripts as children (a Windows form under win/)
    "/app/DecoderRunnerTest.cpp$"
    "/app/support/RunnerProbe.cpp$"
    # the save dialog's folder by the XDG folders (the Windows build has no save dialog yet)
    "/platform/core/SaveFolderTest.cpp$"
    # FIFOs, /dev/zero and the memory figures of /proc dropped on the window
    "/app/OutsideInputTest.cpp$"
    # writes its codes with zxing-cpp's writer, which the Windows build leaves out
    "/decoder/ReaderTextTest.cpp$")

function(vellora_windows_test_sources out)
    set(sources ${${out}})
    foreach(pattern ${vellora_linux_only_tests})
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    set(forms ${sources})
    list(FILTER forms INCLUDE REGEX "/win/[^/]*$")
    foreach(form ${forms})
        get_filename_component(folder ${form} DIRECTORY)
        get_filename_component(name ${form} NAME)
        get_filename_component(parent ${folder} DIRECTORY)
        list(REMOVE_ITEM sources ${parent}/${name})
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The child of the Windows process tests.
add_executable(argv-echo ${CMAKE_CURRENT_LIST_DIR}/ArgvEcho.cpp)
target_link_options(argv-echo PRIVATE -municode)

function(vellora_windows_script_tests)
    add_test(NAME CodeSearchOnOneProcessor
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/one-processor.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(CodeSearchOnOneProcessor PROPERTIES TIMEOUT 240)
    add_test(NAME ScreenDetection
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/screen-detect.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(ScreenDetection PROPERTIES TIMEOUT 240)
    # The packages scripts/windows-build makes beside the build folder.
    add_test(NAME WindowsInstaller
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(WindowsInstaller PROPERTIES TIMEOUT 240)
    if(VELLORA_LINUX_PROGRAM)
        add_test(NAME SamePicture
            COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/same-picture.sh ${CMAKE_BINARY_DIR}
                ${VELLORA_LINUX_PROGRAM})
        set_tests_properties(SamePicture PROPERTIES TIMEOUT 300)
    endif()
    # The window of the program under wine on a display of its own, driven by xdotool.
    add_test(NAME WindowUnderWine
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/window-under-wine.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(WindowUnderWine PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endfunction()
