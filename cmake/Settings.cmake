# Build-time settings of the program: the keys it trusts and its built-in addresses.
# No private key is ever committed; tests build variants with their own test keys.
set(KAVRA_VERSION "0.9.5" CACHE STRING "Client version")
