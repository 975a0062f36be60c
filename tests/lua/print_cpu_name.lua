-- Helper of test_menus.lua: prints the first computer player name of a fresh program run.
print(tqx.get_cpu_name())
