# The skill flow charts, one per skill id, at ":/skills/<id>.flow".
file(GLOB ZMO_SKILL_FLOWS CONFIGURE_DEPENDS
     RELATIVE ${PROJECT_SOURCE_DIR}/resources/skills
     ${PROJECT_SOURCE_DIR}/resources/skills/*.flow)
set(ZMO_SKILL_FLOW_PATHS)
foreach(f IN LISTS ZMO_SKILL_FLOWS)
  list(APPEND ZMO_SKILL_FLOW_PATHS ${PROJECT_SOURCE_DIR}/resources/skills/${f})
endforeach()
qt_add_resources(zmo_agent skills_flows
  PREFIX /skills
  BASE ${PROJECT_SOURCE_DIR}/resources/skills
  FILES ${ZMO_SKILL_FLOW_PATHS})
