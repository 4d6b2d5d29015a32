# The layers of src/, lowest first: a file in one of these folders may include
# and call only its own folder and the folders before it. This is the one
# place the order is written. src/CMakeLists.txt chains the layers' libraries
# in this order, and the layer test (tests/layers) checks every include of
# src/ against it.
set(VL_LAYER_ORDER platform common catalogue model storage render widgets canvas settings media ai editor browse app)
