# The AppStream elements that name web addresses, which are configuration:
# each is left out when its address is empty.
function(quillon_metainfo_links variable homepage screenshot)
  set(links "")
  if(homepage)
    string(APPEND links "  <url type=\"homepage\">${homepage}</url>\n")
  endif()
  if(screenshot)
    string(APPEND links
      "  <screenshots>\n    <screenshot type=\"default\">\n"
      "      <caption>The mixture model page: the histogram with its fitted components and the noise level</caption>\n"
      "      <image>${screenshot}</image>\n    </screenshot>\n  </screenshots>\n")
  endif()
  set(${variable} "${links}" PARENT_SCOPE)
endfunction()
