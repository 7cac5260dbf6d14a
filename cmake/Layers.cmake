# Include roots that hold only what a target may include. A layer's target sees its own folders
# (a link to each under the build tree) and, through the targets it links, their public headers
# (a link to each header), and nothing else of the source tree: an include of another layer's
# private header does not compile.
set(VELLORA_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
include(${CMAKE_CURRENT_LIST_DIR}/PlatformForms.cmake)

function(vellora_link_into root paths)
    foreach(path ${paths})
        get_filename_component(parent ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endforeach()
endfunction()

# vellora_own(target path...): folders and files, relative to the source tree, that the target's
# own sources include.
function(vellora_own target)
    set(root ${VELLORA_INCLUDE_ROOT}/${target}/own)
    file(REMOVE_RECURSE ${root})
    vellora_link_into(${root} "${ARGN}")
    target_include_directories(${target} PRIVATE ${root})
endfunction()

# vellora_public(target header...): the headers, relative to the source tree, that targets
# linking this one may include.
function(vellora_public target)
    set(root ${VELLORA_INCLUDE_ROOT}/${target}/public)
    file(REMOVE_RECURSE ${root})
    vellora_link_into(${root} "${ARGN}")
    target_include_directories(${target} INTERFACE ${root})
endfunction()

# Every header of a folder but the listed private ones, relative to the source tree.
function(vellora_headers_except out folder)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(REMOVE_ITEM headers ${ARGN})
    set(${out} ${headers} PARENT_SCOPE)
endfunction()
