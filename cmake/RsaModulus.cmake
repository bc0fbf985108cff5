# kavra_rsa_modulus_error(<decimal text> <result variable>)
# Sets the result to what is wrong with a public RSA modulus for the login block, or to an empty text
# when it is a 1024-bit number: at least 2^1023 (its top bit set, so that a block whose first byte
# is zero lies below it) and below 2^1024 (so that every enciphered block fits 128 bytes). Such a
# number has 308 or 309 decimal digits; among texts of one length without leading zeros, the
# comparison of the texts is the comparison of the numbers.
set(_kavra_two_to_1023
    "89884656743115795386465259539451236680898848947115328636715040578866337902750481566354238661203768010560056939935696678829394884407208311246423715319737062188883946712432742638151109800623047059726541476042502884419075341171231440736956555270413618581675255342293149119973622969239858152417678164812112068608")
set(_kavra_two_to_1024
    "179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137216")

function(kavra_rsa_modulus_error value result)
  if(NOT value MATCHES "^[1-9][0-9]*$")
    set(${result} "KAVRA_RSA_MODULUS must be a decimal number without sign, separators or leading zeros"
        PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${value}" digits)
  if((digits EQUAL 309 AND value STRLESS _kavra_two_to_1024) OR
     (digits EQUAL 308 AND NOT value STRLESS _kavra_two_to_1023))
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  set(${result} "KAVRA_RSA_MODULUS must be a 1024-bit number: at least 2^1023 and below 2^1024 (308 or 309 digits)"
      PARENT_SCOPE)
endfunction()
