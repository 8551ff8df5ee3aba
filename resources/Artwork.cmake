# Artwork: the SVG sources in resources/art are rendered at build time into
# the images compiled into the program.
#
# Provides
#   korvex_artwork             custom target that renders every image
#   KORVEX_ARTWORK_QRC         generated .qrc (prefix "/", files under "Img/")
#   korvex_artwork_resources   object library holding the compiled .qrc; link
#                              it to get the ":/Img/..." paths. A target that
#                              lists KORVEX_ARTWORK_QRC among its own sources
#                              instead needs add_dependencies(<t> korvex_artwork)
#                              so the pictures exist before rcc reads the list.
#   KORVEX_ARTWORK_ICON_SVG    the scalable application icon
#   korvex_artwork_icon(OUT SIZE)  renders the application icon at SIZE
#
# Sizes and layout (images are plain pictures without words, so every label
# comes from the widget's translated text):
#   frameTop.rgb32, frameBottom.rgb32   1016 x 48 and 1016 x 72: the title
#                             row and the bottom row of the main window's
#                             1016 x 626 background (the page area covers the
#                             rest). Bare pixels, compiled in uncompressed, so
#                             that the window paints them without decoding.
#   <Page>Widget[No].png      120 x 64 bottom page button; the 24 px icon sits
#                             at the top (y 8..32), the widget's text belongs
#                             below it (padding-top about 34 px). "No" is the
#                             unselected state, the plain one selected/hover.
#   personMain[Mouse].png     24 x 24 icon, blue / white on hover
#   closeBtn[Mouse].png, miniBtn[Mouse].png   32 x 32, for dark title rows
#                             (.argb32 beside them: the main window's and the
#                             personal centre's title buttons paint those)
#   closeBtnLight.argb32, miniBtnLight.argb32   32 x 32, the same symbols for
#                             title rows on light cards (grey #6B7280); under
#                             the mouse they show closeBtnMouse.argb32 or
#   miniBtnGreyMouse.argb32   32 x 32, minimise white over a translucent grey
#                             backdrop (the offline windows, dark or light)
#   closeBtnSmall[Mouse].argb32   28 x 28 close for the tip dialog's title row
#                             (same symbol size as the 32 px ones, centred)
#   turnLeft[Mouse].argb32, turnRight[Mouse].argb32   40 x 40 round arrow
#                             buttons over the home page's news picture
#   logo.argb32               the name in the title row, white on clear,
#                             48 px high and as wide as the name: drawn by the
#                             build in the program's font, bold 16 px, the way
#                             a label draws it
#   tipsBack.png              420 x 220, 40 px dark title row over a light card
#   progressForm.png          460 x 260, same layout as tipsBack
#   lastPhono.gif             64 x 64 endless spinner on the card colour
#   newGroundBack.png         440 x 600 login dialog background
#   english.png, chinese.png  36 x 24 language flags
#   delete.png                20 x 20
#   reportPicture.png         840 x 72, six steps centred at x = 70 + 140 i
#   appIcon.png               256 x 256 (appIcon.svg beside it)

include_guard(GLOBAL)

set(KORVEX_ART_DIR ${CMAKE_CURRENT_LIST_DIR}/art)
set(KORVEX_ARTWORK_OUT ${CMAKE_BINARY_DIR}/artwork)
set(KORVEX_ARTWORK_QRC ${KORVEX_ARTWORK_OUT}/korvex_artwork.qrc)
set(KORVEX_ARTWORK_ICON_SVG ${KORVEX_ART_DIR}/app-icon.svg)

find_package(Qt5 5.15 REQUIRED COMPONENTS Gui Svg)

add_executable(korvex-rasterise
    ${CMAKE_CURRENT_LIST_DIR}/rasteriser/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rasteriser/GifWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rasteriser/GifWriter.h
    ${CMAKE_CURRENT_LIST_DIR}/../ui/TransmitterOutline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/TransmitterOutline.h)
target_include_directories(korvex-rasterise PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(korvex-rasterise PRIVATE Qt5::Gui Qt5::Svg)

set(KORVEX_ARTWORK_FILES)

# korvex_art(NAME SIZE [--option value]... LAYER...): renders Img/NAME with
# korvex-rasterise; layer files are relative to resources/art.
function(korvex_art name size)
    set(_opts)
    set(_layers)
    set(_deps korvex-rasterise)
    set(_expect_value FALSE)
    foreach(_a ${ARGN})
        if(_expect_value)
            list(APPEND _opts ${_a})
            set(_expect_value FALSE)
        elseif(_a MATCHES "^--")
            list(APPEND _opts ${_a})
            set(_expect_value TRUE)
        else()
            string(REGEX REPLACE "[@=].*$" "" _file ${_a})
            list(APPEND _layers ${KORVEX_ART_DIR}/${_a})
            list(APPEND _deps ${KORVEX_ART_DIR}/${_file})
        endif()
    endforeach()
    set(_out ${KORVEX_ARTWORK_OUT}/Img/${name})
    add_custom_command(OUTPUT ${_out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_ARTWORK_OUT}/Img
        COMMAND korvex-rasterise ${_opts} ${_out} ${size} ${_layers}
        DEPENDS ${_deps}
        COMMENT "Rendering Img/${name}"
        VERBATIM)
    set(KORVEX_ARTWORK_FILES ${KORVEX_ARTWORK_FILES} Img/${name} PARENT_SCOPE)
endfunction()

set(_accent "#3D8FFF")     # icons on the dark frame: selected, hover, links
set(_muted "#A9B6C8")      # secondary text colour on the dark frame
set(_ink "#6B7280")        # secondary text colour on light cards
set(_card "#F5F7FA")
set(_white "#FFFFFF")
set(_blue "#1E7BFF")        # accent on light cards

# The strips keep the look the background had as one JPG picture.
korvex_art(frameTop.rgb32 1016x626 --background "#0F1B2D" --through-jpeg 94 --rows 0,48 background.svg)
korvex_art(frameBottom.rgb32 1016x626 --background "#0F1B2D" --through-jpeg 94 --rows 554,72 background.svg)
korvex_art(newGroundBack.png 440x600 login-background.svg)

# Bottom page buttons: the picture names keep the page words of the layout.
foreach(_page Home:home Devices:devices Repair:repair FAQuestion:faq Prodect:product)
    string(REPLACE ":" ";" _pair ${_page})
    list(GET _pair 0 _word)
    list(GET _pair 1 _icon)
    korvex_art(${_word}Widget.png 120x64 page-button-selected.svg icons/${_icon}.svg@48,8,24,24=${_accent})
    korvex_art(${_word}WidgetNo.png 120x64 icons/${_icon}.svg@48,8,24,24=${_muted})
    # The same as bare pixels: the buttons paint them without decoding.
    korvex_art(${_word}Widget.argb32 120x64 page-button-selected.svg icons/${_icon}.svg@48,8,24,24=${_accent})
    korvex_art(${_word}WidgetNo.argb32 120x64 icons/${_icon}.svg@48,8,24,24=${_muted})
endforeach()

korvex_art(personMain.png 24x24 icons/person.svg=${_accent})
korvex_art(personMainMouse.png 24x24 icons/person.svg=${_white})
# The home page's "no device" outline, drawn by the program's own code.
korvex_art(deviceAbsent.argb32 300x150 --outline absent)
korvex_art(personMain.argb32 24x24 icons/person.svg=${_accent})
korvex_art(personMainMouse.argb32 24x24 icons/person.svg=${_white})
korvex_art(logo.argb32 0x48 --text "KORVEX Assistant" --font-size 16 --weight bold --colour ${_white})
korvex_art(closeBtn.png 32x32 icons/close.svg@6,6,20,20=${_muted})
korvex_art(closeBtnMouse.png 32x32 title-button-hover-close.svg icons/close.svg@6,6,20,20=${_white})
korvex_art(miniBtn.png 32x32 icons/minimise.svg@6,6,20,20=${_muted})
korvex_art(miniBtnMouse.png 32x32 title-button-hover.svg icons/minimise.svg@6,6,20,20=${_white})
foreach(_b closeBtn:close miniBtn:minimise)
    string(REPLACE ":" ";" _pair ${_b})
    list(GET _pair 0 _name)
    list(GET _pair 1 _icon)
    set(_hover title-button-hover.svg)
    if(_name STREQUAL "closeBtn")
        set(_hover title-button-hover-close.svg)
    endif()
    korvex_art(${_name}.argb32 32x32 icons/${_icon}.svg@6,6,20,20=${_muted})
    korvex_art(${_name}Mouse.argb32 32x32 ${_hover} icons/${_icon}.svg@6,6,20,20=${_white})
    # Title rows on light cards: the symbols in the cards' secondary colour
    # (close turns red under the mouse as on the dark rows).
    korvex_art(${_name}Light.argb32 32x32 icons/${_icon}.svg@6,6,20,20=${_ink})
endforeach()
# Minimise under the mouse over a grey backdrop (the offline windows).
korvex_art(miniBtnGreyMouse.argb32 32x32 title-button-hover-grey.svg icons/minimise.svg@6,6,20,20=${_white})
# The tip dialog's 28 x 28 close button: the same symbol size, centred.
korvex_art(closeBtnSmall.argb32 28x28 icons/close.svg@4,4,20,20=${_muted})
korvex_art(closeBtnSmallMouse.argb32 28x28 title-button-hover-close-small.svg icons/close.svg@4,4,20,20=${_white})
foreach(_b turnLeft:chevron-left turnRight:chevron-right)
    string(REPLACE ":" ";" _pair ${_b})
    list(GET _pair 0 _name)
    list(GET _pair 1 _icon)
    korvex_art(${_name}.argb32 40x40 round-button.svg icons/${_icon}.svg@8,8,24,24=${_white})
    korvex_art(${_name}Mouse.argb32 40x40 round-button-hover.svg icons/${_icon}.svg@8,8,24,24=${_white})
endforeach()
korvex_art(tipsBack.png 420x220 dialog-back.svg)
korvex_art(progressForm.png 460x260 progress-back.svg)
korvex_art(lastPhono.gif 64x64 --background ${_card} --frames 24 --delay 4 spinner.svg)
korvex_art(english.png 36x24 flag-english.svg)
korvex_art(chinese.png 36x24 flag-chinese.svg)
korvex_art(delete.png 20x20 icons/delete.svg=${_ink})
korvex_art(reportPicture.png 840x72 report-steps.svg
    icons/clipboard.svg@56,22,28,28=${_blue} icons/check.svg@196,22,28,28=${_blue}
    icons/product.svg@336,22,28,28=${_blue} icons/repair.svg@476,22,28,28=${_blue}
    icons/truck.svg@616,22,28,28=${_blue} icons/signature.svg@756,22,28,28=${_blue})
korvex_art(appIcon.png 256x256 app-icon.svg)

# The resource list is written at configure time (kept when unchanged); the
# resource compiler checks the listed pictures' times on every build, and
# korvex_artwork renders them before any target that compiles the list.
set(_qrc_lines "<RCC>\n    <qresource prefix=\"/\">\n")
set(_outputs)
foreach(_f ${KORVEX_ARTWORK_FILES})
    if(_f MATCHES "\\.a?rgb32$")
        # Never compressed: painted straight from the program's data.
        string(APPEND _qrc_lines "        <file threshold=\"100\">${_f}</file>\n")
    else()
        string(APPEND _qrc_lines "        <file>${_f}</file>\n")
    endif()
    list(APPEND _outputs ${KORVEX_ARTWORK_OUT}/${_f})
endforeach()
string(APPEND _qrc_lines "        <file alias=\"Img/appIcon.svg\">${KORVEX_ARTWORK_ICON_SVG}</file>\n")
string(APPEND _qrc_lines "    </qresource>\n</RCC>\n")
file(WRITE ${KORVEX_ARTWORK_OUT}/korvex_artwork.qrc.tmp "${_qrc_lines}")
configure_file(${KORVEX_ARTWORK_OUT}/korvex_artwork.qrc.tmp ${KORVEX_ARTWORK_QRC} COPYONLY)
add_custom_target(korvex_artwork DEPENDS ${_outputs})

add_library(korvex_artwork_resources OBJECT ${KORVEX_ARTWORK_QRC})
set_target_properties(korvex_artwork_resources PROPERTIES AUTORCC ON AUTOMOC OFF AUTOUIC OFF)
add_dependencies(korvex_artwork_resources korvex_artwork)

# korvex_artwork_icon(OUT SIZE): the application icon rendered at SIZE x SIZE
# into OUT (installed icon sizes).
function(korvex_artwork_icon out size)
    add_custom_command(OUTPUT ${out}
        COMMAND korvex-rasterise ${out} ${size}x${size} ${KORVEX_ARTWORK_ICON_SVG}
        DEPENDS korvex-rasterise ${KORVEX_ARTWORK_ICON_SVG}
        COMMENT "Rendering the ${size} px application icon"
        VERBATIM)
endfunction()
