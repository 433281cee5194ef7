# The panel's benchmarks (scripts/bench.sh, its last step). The probe reads
# the viewer's window back with the tests' picture rules.
find_library(XTST_LIBRARY Xtst REQUIRED)

add_executable(polezo_panel_probe panel_probe.cpp panel_session.cpp panel_drag.cpp pointer_drag.cpp)
target_link_libraries(polezo_panel_probe PRIVATE polezo_bench_measured polezo_panel_logic X11::X11 X11::Xdamage ${XTST_LIBRARY})

# Stands in the viewer's place: the real Polezo behind it, every line noted.
add_executable(polezo_panel_relay panel_relay.cpp)
target_link_libraries(polezo_panel_relay PRIVATE polezo_bench_clock)

# One redraw of the response plot, in a real window.
add_executable(polezo_panel_plot_bench panel_plot_bench.cpp widget_redraw.cpp)
target_link_libraries(polezo_panel_plot_bench PRIVATE polezo_panel_fltk benchmark::benchmark X11::X11)

# One redraw of the z-plane, in a real window.
add_executable(polezo_zplane_draw_bench zplane_draw_bench.cpp widget_redraw.cpp)
target_link_libraries(polezo_zplane_draw_bench PRIVATE polezo_panel_fltk benchmark::benchmark X11::X11)

# matplotlib's z-plane (peer_zplane.py) dragged by the same motions.
add_executable(polezo_peer_drag peer_drag.cpp pointer_drag.cpp)
target_link_libraries(polezo_peer_drag PRIVATE polezo_bench_measured X11::X11 X11::Xdamage ${XTST_LIBRARY})

# The panel on a cascade: the plot of 16 sections, Listen through 16, a
# panel file of 64 opened.
add_executable(polezo_cascade_bench cascade_bench.cpp widget_redraw.cpp)
target_link_libraries(polezo_cascade_bench PRIVATE polezo_panel_fltk benchmark::benchmark X11::X11)
