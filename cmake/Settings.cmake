# Build-time settings of the program: the keys it trusts and its built-in addresses.
# No private key is ever committed; tests build variants with their own test keys.
set(KAVRA_VERSION "0.9.5" CACHE STRING "Client version")

# Public RSA modulus (decimal text of a 1024-bit number, exponent 65537) of the login and game
# servers the client talks to. The default is a placeholder whose private half was never kept: a deployment sets
# this to its servers' public key. Tests use their own key pair through the library's API.
set(KAVRA_RSA_MODULUS
    "136978084649778686164875721861794046718914878861857729394214282466517034442199506272632657545401039483689373870377910823708360427063534804409105043424341870925587476753588311318168724637085695849429838757624173339150037873553733269620617831163926769336510494775823585378880062790111680297411282587788101497657"
    CACHE STRING "Public RSA modulus of the servers, as decimal text")
include(${CMAKE_CURRENT_LIST_DIR}/RsaModulus.cmake)
kavra_rsa_modulus_error("${KAVRA_RSA_MODULUS}" _kavra_rsa_error)
if(_kavra_rsa_error)
  message(FATAL_ERROR "${_kavra_rsa_error}")
endif()

# Ed25519 public key (64 hex digits, the key's bytes in order) that signs update manifests.
# The default's private half was never kept: a publisher sets its own release key here.
set(KAVRA_RELEASE_KEY "b7c78669a1fdbf6ee3ade73a1784aa27aa83df73d08a27eb5564271f04e785f1"
    CACHE STRING "Ed25519 public key of update manifests, as 64 hexadecimal digits")
if(NOT KAVRA_RELEASE_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "KAVRA_RELEASE_KEY must be hexadecimal digits only")
endif()
string(LENGTH "${KAVRA_RELEASE_KEY}" _kavra_release_key_digits)
if(NOT _kavra_release_key_digits EQUAL 64)
  message(FATAL_ERROR "KAVRA_RELEASE_KEY must have 64 hexadecimal digits, it has ${_kavra_release_key_digits}")
endif()

# Root certificates (PEM bundle) an update server must chain to; embedded at build time.
set(KAVRA_TRUST_ANCHORS "/etc/ssl/certs/ca-certificates.crt"
    CACHE FILEPATH "PEM bundle of the root certificates the updater trusts (Debian ca-certificates)")
