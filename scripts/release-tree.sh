# The optimised tree that scripts/run, scripts/test and scripts/bench share, with the one set of
# options all three configure it with (tests and benchmarks built), so that after any of them
# the others configure nothing new and rebuild nothing. Sourced, not run.
release_build=build/release
release_options=(-DCMAKE_BUILD_TYPE=Release -DKALVO_SANITIZE=OFF -DKALVO_TESTS=ON -DKALVO_BENCH=ON)
