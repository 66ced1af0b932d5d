extdata <- function(name) system.file("extdata", name, package = "quillon")

read_table <- function(name) {
  read.delim(extdata(name), row.names = 1, check.names = FALSE, colClasses = c("character"))
}

numeric_table <- function(name) {
  x <- read.delim(extdata(name), row.names = 1, check.names = FALSE)
  as.matrix(x)
}

# Runs quillon-cli (QUILLON_CLI) on a table file; its JSON summary and filtered table.
run_cli <- function(path, ...) {
  cli <- Sys.getenv("QUILLON_CLI")
  out <- tempfile("cli")
  args <- c("--header", "yes", "--json", "--out", out, "--name", "t", ..., path)
  json <- system2(cli, shQuote(args), stdout = TRUE, stderr = FALSE)
  status <- attr(json, "status")
  expect_true(is.null(status) || status == 0)
  filtered <- read.delim(file.path(out, "t [Filtered Data].txt"), colClasses = "character",
                         check.names = FALSE, na.strings = character(0))
  list(json = jsonlite::fromJSON(paste(json, collapse = "\n"), simplifyVector = FALSE), filtered = filtered)
}

cases <- list(
  list(file = "ALL_8samples_every32.tsv", filter = "S", mode = "low", nan_rows = integer(0)),
  list(file = "counts_600x6.tsv", filter = "S", mode = "low", nan_rows = integer(0)),
  list(file = "counts_600x6.tsv", filter = "IS", mode = "high", nan_rows = integer(0)),
  list(file = "counts_600x6.tsv", filter = "S", mode = "mark", nan_rows = c(4L, 18L, 251L))
)

for (case in cases) {
  test_that(paste("same level, models and rows as quillon-cli:", case$file, case$filter, case$mode), {
    skip_if(Sys.getenv("QUILLON_CLI") == "", "QUILLON_CLI is not set")
    skip_if_not_installed("jsonlite")
    x <- numeric_table(case$file)
    path <- extdata(case$file)
    if (length(case$nan_rows) > 0) {
      storage.mode(x) <- "double"
      x[case$nan_rows, 2] <- NA
      path <- tempfile(fileext = ".tsv")
      write.table(cbind(gene = rownames(x), as.data.frame(x)), path, sep = "\t", quote = FALSE,
                  row.names = FALSE, na = "NA")
    }
    cli <- run_cli(path, "--seed", "7", "--threads", "2", "--filter", case$filter, "--filtration", case$mode,
                   "--missing", "skip")
    fit <- noise_level(x, filter = case$filter, seed = 7)
    expect_identical(fit$level, cli$json$noise_level)
    expect_equal(length(fit$samples), length(cli$json$samples))
    for (i in seq_along(fit$samples)) {
      ours <- fit$samples[[i]]
      theirs <- cli$json$samples[[i]]
      expect_identical(ours$name, theirs$name)
      expect_identical(ours$components, theirs$components)
      # The JSON writes single floats in their shortest text.
      for (key in c("bic", "weights", "means", "sds", "intersections")) {
        json_key <- c(bic = "bic", weights = "alpha", means = "mean", sds = "sigma", intersections = "intersections")[[key]]
        expect_equal(unname(unlist(ours[[key]])), as.numeric(unlist(theirs[[json_key]])), tolerance = 1e-6,
                     label = paste(ours$name, key))
      }
    }
    verdict <- filter_rows(x, fit, mode = case$mode)
    if (case$mode == "mark") {
      marks <- cli$filtered[["Quillon filtration"]]
      marks[marks == "NA"] <- NA
      expect_equal(unname(verdict), as.integer(marks))
      expect_equal(unname(which(is.na(verdict))), case$nan_rows)
    } else {
      expect_equal(names(verdict)[verdict], cli$filtered[[1]])
    }
  })
}

test_that("a data frame, an integer matrix and a double matrix give one fit", {
  frame <- read.delim(extdata("counts_600x6.tsv"), row.names = 1)
  reference <- noise_level(as.matrix(frame) + 0, seed = 3, starts = 3)
  for (x in list(frame, as.matrix(frame))) {
    fit <- noise_level(x, seed = 3, starts = 3)
    expect_identical(fit$level, reference$level)
    expect_identical(fit$row_summary, reference$row_summary)
    expect_identical(filter_rows(x, fit), filter_rows(as.matrix(frame) + 0, reference))
  }
  expect_identical(names(reference$row_summary), rownames(frame))
})

test_that("rows with NA are left out of the fit and not judged", {
  x <- numeric_table("counts_600x6.tsv")
  holes <- c(1L, 11L, 600L)
  with_na <- x
  with_na[cbind(holes, c(3L, 1L, 6L))] <- NA
  fit <- noise_level(with_na, seed = 2, starts = 3)
  without <- noise_level(x[-holes, ], seed = 2, starts = 3)
  expect_identical(fit$level, without$level)
  expect_identical(unname(which(!fit$judged)), holes)
  keep <- filter_rows(with_na, fit)
  expect_true(all(keep[holes]))
  expect_identical(keep[-holes], filter_rows(x[-holes, ], without))
  expect_identical(unname(which(is.na(filter_rows(with_na, fit, mode = "mark")))), holes)
})

test_that("bad input is an R error with the library's message", {
  x <- numeric_table("counts_600x6.tsv")
  expect_error(noise_level(data.frame(a = c(1, 2), name = c("x", "y"))), '"name" is not numeric')
  expect_error(noise_level(matrix(c("a", "b"), 1)), "not numeric")
  expect_error(noise_level(x, components = c(2, 4)), "consecutive")
  expect_error(noise_level(x, components = 2:12), "from 1 to 10")
  expect_error(noise_level(x, precision = 3e-5), "power of ten")
  expect_error(noise_level(x, filter = "X"), "should be one of")
  expect_error(noise_level(x[, 1, drop = FALSE], filter = "V"), "two data columns")
  expect_error(noise_level(matrix(NA_real_, 3, 2)), "every row")
  expect_error(noise_level(rbind(x[1:5, ], c(Inf, 1, 1, 1, 1, 1))), "Row 6")
  fit <- noise_level(x, seed = 1, starts = 2)
  expect_error(filter_rows(x[1:10, ], fit), "fit was made on")
  expect_error(filter_rows(x, fit, ttest = TRUE, alpha = 2), "alpha")
})

test_that("a drawn seed repeats the fit", {
  x <- numeric_table("ALL_8samples_every32.tsv")
  first <- noise_level(x, starts = 2)
  again <- noise_level(x, starts = 2, seed = first$seed)
  expect_identical(again$level, first$level)
  expect_identical(again$samples, first$samples)
})

test_that("print, summary, coef and as.data.frame show the fit", {
  fit <- noise_level(numeric_table("ALL_8samples_every32.tsv"), seed = 1)
  expect_output(print(fit), "Quillon noise level")
  s <- summary(fit)
  expect_setequal(s$levels$method, c("kmeans", "top3", "first"))
  k <- fit$samples[[1]]$components
  expect_equal(nrow(s$models), k)
  expect_equal(unname(coef(fit)[, "mean"]), fit$samples[[1]]$means)
  frame <- as.data.frame(fit)
  expect_named(frame, c("sample", "component", "weight", "mean", "sd"))
  expect_equal(frame$component, seq_len(k))
  expect_equal(deparse(fit$call), "noise_level(x = numeric_table(\"ALL_8samples_every32.tsv\"), seed = 1)")
})

test_that("tidy and glance are there once generics is loaded", {
  skip_if_not_installed("generics")
  fit <- noise_level(numeric_table("counts_600x6.tsv"), seed = 1, starts = 2)
  expect_equal(generics::tidy(fit), as.data.frame(fit))
  g <- generics::glance(fit)
  expect_equal(nrow(g), 1)
  expect_identical(g$level, fit$level)
})

test_that("plot keeps the histogram's scale, passes ... and takes a sample by name or number", {
  x <- numeric_table("counts_600x6.tsv")
  # The counts' fit has a component of deviation 0.001 at zero, whose peak is
  # far above every bar.
  fit <- noise_level(x, seed = 1, starts = 3)
  png_file <- tempfile(fileext = ".png")
  grDevices::png(png_file, width = 700, height = 420)
  expect_invisible(plot(fit, main = "my title", xlab = "log2 count"))
  top <- graphics::par("usr")[4]
  grDevices::dev.off()
  peak <- max(quillon:::.quillon_curve(fit$models, 1L, 400L)$counts)
  expect_lt(top, peak * 1.3)
  expect_gt(top, peak)

  each <- noise_level(x, filter = "IS", seed = 1, starts = 2)
  grDevices::png(png_file)
  expect_silent(plot(each, sample = colnames(x)[3]))
  expect_silent(plot(each, sample = 3))
  grDevices::dev.off()
  expect_error(plot(each, sample = "nope"), 'sample` "nope" is not a fitted sample')
  expect_error(plot(each, sample = 99), "number from 1 to 6")

  # A fit read back from a file still filters, and says why it cannot plot.
  saved <- tempfile(fileext = ".rds")
  saveRDS(fit, saved)
  back <- readRDS(saved)
  expect_identical(filter_rows(x, back), filter_rows(x, fit))
  expect_error(plot(back), "fit again to plot it")
})

test_that("set.seed makes a call repeatable and the seed is kept", {
  x <- numeric_table("counts_600x6.tsv")
  set.seed(7)
  a <- noise_level(x, starts = 2)
  set.seed(7)
  b <- noise_level(x, starts = 2)
  expect_identical(a$seed, b$seed)
  expect_identical(a$level, b$level)
  expect_identical(noise_level(x, starts = 2, seed = a$seed)$level, a$level)
  set.seed(8)
  expect_false(identical(noise_level(x, starts = 2)$seed, a$seed))
})

test_that("arguments are checked, and errors name them and the function called", {
  x <- numeric_table("counts_600x6.tsv")
  cases <- list(
    list(quote(noise_level(x, starts = 2.5)), "`starts` must be one whole number, not 2.5"),
    list(quote(noise_level(x, starts = NA)), "`starts` must be one whole number, not NA"),
    list(quote(noise_level(x, iterations = c(100, 200))), "`iterations` must be one whole number"),
    list(quote(noise_level(x, seed = -1)), "`seed` must be a whole number"),
    list(quote(noise_level(x, zero = NA)), "`zero` must be TRUE or FALSE"),
    list(quote(noise_level(x, components = 1:1e9)), "`components` must be consecutive counts from 1 to 10"),
    list(quote(noise_level(x, assay = "counts")), "`assay` is for a SummarizedExperiment"),
    list(quote(noise_level(list(1, 2))), "x must be a matrix, a data frame, an ExpressionSet"),
    list(quote(noise_level(x, threads = 0)), "threads"),
    list(quote(filter_rows(x, list())), "`fit` must be the result of noise_level()")
  )
  for (case in cases) {
    e <- tryCatch(eval(case[[1]]), error = identity)
    expect_s3_class(e, "error")
    expect_match(conditionMessage(e), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
    expect_identical(conditionCall(e)[[1]], case[[1]][[1]], label = deparse(case[[1]]))
  }
})

test_that("a data frame's text id column names the rows, with a message", {
  frame <- read.delim(extdata("counts_600x6.tsv"))
  expect_message(fit <- noise_level(frame, seed = 3, starts = 2), 'column "gene" is not numeric; its values name')
  reference <- noise_level(numeric_table("counts_600x6.tsv"), seed = 3, starts = 2)
  expect_identical(fit$level, reference$level)
  expect_identical(names(suppressMessages(filter_rows(frame, fit))), frame$gene)
  expect_error(noise_level(data.frame(a = 1:3, b = c("x", "y", "z"), c = 1:3)),
               'column "b" is not numeric: every data column must hold numbers (NA for a missing value)',
               fixed = TRUE)
})

test_that("filter IS says that every sample's level is taken by first", {
  x <- numeric_table("counts_600x6.tsv")
  expect_message(fit <- noise_level(x, filter = "IS", method = "top3", seed = 1, starts = 2), "\"first\"")
  expect_identical(fit$method, "first")
})
