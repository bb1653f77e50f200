# Run after the framework has written the LV2 bundle's dsp.ttl (cmake -P, with
# TTL set to its path): the framework files every effect under the bare class
# lv2:Plugin; hosts sort plug-ins by the more specific class beside it.
file(READ "${TTL}" ttl)
set(bare "\ta lv2:Plugin ;\n\tdoap:name")
set(classed "\ta lv2:Plugin ,\n\t\tlv2:DistortionPlugin ;\n\tdoap:name")
string(FIND "${ttl}" "${bare}" at)
if(at EQUAL -1)
  string(FIND "${ttl}" "lv2:DistortionPlugin" done)
  if(done EQUAL -1)
    message(FATAL_ERROR "${TTL}: the plug-in's class line was not found")
  endif()
else()
  string(REPLACE "${bare}" "${classed}" ttl "${ttl}")
  file(WRITE "${TTL}" "${ttl}")
endif()
